#pragma once

#include "compare/alignment.h"
#include "compare/compareeditor.h"

#include <QWidget>

namespace sv::compare {

// A narrow strip beside the right editor: where the changed rows lie in the whole script, in their
// colours. A click asks for that row to be shown.
class OverviewStrip : public QWidget {
    Q_OBJECT
public:
    explicit OverviewStrip(QWidget* parent = nullptr);

    void setAlignment(const Alignment* alignment);
    void setChangeColors(const ChangeColors& colors);

    // The 1-based row at a height of the strip (rows spread evenly over the height).
    [[nodiscard]] int rowAt(int y) const;

    [[nodiscard]] QSize sizeHint() const override { return {12, 100}; }

Q_SIGNALS:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] int rowCount() const;

    const Alignment* m_alignment = nullptr;
    ChangeColors m_colors;
};

} // namespace sv::compare
