// Status bar figures: what one new panel text costs with the bar in a window, when all panels fit in
// one row and when they wrap into rows (a narrow window or a large font), and the window's relayout.
#include "benchtiming.h"
#include "common/statusbar.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSet>

#include <cstdio>
#include <tuple>

using sv::StatusBar;

namespace {

constexpr int kTexts = 2000;

// One new message per call, as the reading of a database shows its progress, then the memory panel.
double perTextMicroseconds(StatusBar& bar) {
    const double ms = bestMs(5, [&] {
        for (int i = 0; i < kTexts; ++i) {
            bar.setPanelText(StatusBar::Message, QStringLiteral("Reading Database %1%").arg(i % 100));
            bar.setPanelText(StatusBar::AllocationMemory, QStringLiteral("%1 KB").arg(50000 + i));
            QCoreApplication::processEvents();
        }
    });
    return ms * 1000.0 / (2 * kTexts);
}

// The rows the panels are shown in, from where they are.
int shownRows(const StatusBar& bar) {
    QSet<int> tops;
    for (const QLabel* label : bar.findChildren<QLabel*>())
        tops.insert(label->y());
    return int(tops.size());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::printf("%-44s %10s %6s\n", "window", "us/text", "rows");
    for (const auto& [name, width, factor] :
         {std::tuple{"1280 wide, UI font", 1280, 1.0}, std::tuple{"640 wide, UI font", 640, 1.0},
          std::tuple{"1280 wide, twice the font", 1280, 2.0}}) {
        QMainWindow window;
        QFont font = window.font();
        font.setPointSizeF(font.pointSizeF() * factor);
        window.setFont(font);
        window.setCentralWidget(new QWidget);
        auto* bar = new StatusBar(&window, sv::UiScale::ofFont(font));
        window.setStatusBar(bar);
        const QStringList texts{"",
                                "Loading Report 100%",
                                "ChartScript",
                                "All Data",
                                "$10000 Dollar",
                                "31.12.2024 23:59:59",
                                "1234 ms",
                                "1234 ms",
                                "123456 KB"};
        for (int i = 1; i < StatusBar::PanelCount; ++i)
            bar->setPanelText(StatusBar::Panel(i), texts[i]);
        window.resize(width, 800);
        window.show();
        QCoreApplication::processEvents();
        const double perText = perTextMicroseconds(*bar);
        std::printf("%-44s %10.1f %6d\n", name, perText, shownRows(*bar));
    }
    return 0;
}
