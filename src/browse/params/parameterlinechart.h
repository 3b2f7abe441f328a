#pragma once

#include "browse/params/parametermap.h"

#include <QWidget>

namespace sv::browse {

// The map of one parameter as a line: the parameter's values across, the figure up, a dot per
// value with a report; a click on a dot opens its report.
class ParameterLineChart : public QWidget {
    Q_OBJECT

public:
    explicit ParameterLineChart(QWidget* parent = nullptr);

    void setMap(const ParameterMap* map, const QString& parameter, const QString& figure);
    // The column of the dot nearest a point, within a few pixels; -1 elsewhere.
    [[nodiscard]] int columnAt(QPoint pos) const;
    [[nodiscard]] QPointF dotCentre(int column) const;
    [[nodiscard]] QSize sizeHint() const override { return {600, 360}; }

Q_SIGNALS:
    void reportOpened(qint64 id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRect plotRect() const;

    const ParameterMap* m_map = nullptr;
    QString m_parameter;
    QString m_figure;
};

} // namespace sv::browse
