#pragma once

#include "browse/params/parameterprogress.h"
#include "common/waitcursor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace sv::browse {

// Shows a slow parameter read while it runs in this object's scope: once a read has taken a throttle
// interval, the wait cursor and "Reading the parameters of <script>: n%" (at most one text per
// interval), with the window still repainting (user input waits); an empty text when it ends. A
// quick read, or a cached answer that reads nothing, shows nothing.
class ParameterReadFeedback : public ParameterReadListener {
public:
    using Show = std::function<void(const QString& text)>;

    explicit ParameterReadFeedback(Show show, ProgressThrottle::Clock clock = {});
    ~ParameterReadFeedback() override;

    void progressed(const QString& script, int done, int total) override;

    [[nodiscard]] static QString progressText(const QString& script, int percent);
    // Shows the texts in the status bar of the main window holding `widget`; nowhere without one.
    [[nodiscard]] static Show inStatusBar(QWidget* widget);

private:
    void finish();

    Show m_show;
    ProgressThrottle m_throttle;
    std::optional<WaitCursor> m_wait;
    ParameterReadScope m_scope;
};

} // namespace sv::browse
