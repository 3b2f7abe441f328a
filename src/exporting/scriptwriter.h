#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QIODevice;

namespace sv::highlight {
class HighlightAttributes;
}

namespace sv::exporting {

// How a highlighted script is written: the editor's background, a fixed font and the title.
struct ScriptExportStyle {
    QColor background = Qt::white;
    QColor text = Qt::black; // tokens whose attribute has no colour of its own
    QString fontName = QStringLiteral("Courier New");
    int fontPixels = 13;
    QString title = QStringLiteral("Stratovault");
};

// The lines, each ended by CR LF, as UTF-8 (script and note text exports).
void writeLinesText(const QStringList& lines, QIODevice& device);
// The lines scanned by the script highlighter, each token in its attribute's colour and style.
void writeScriptRtf(const QStringList& lines, const highlight::HighlightAttributes& attributes,
                    const ScriptExportStyle& style, QIODevice& device);
void writeScriptHtml(const QStringList& lines, const highlight::HighlightAttributes& attributes,
                     const ScriptExportStyle& style, QIODevice& device);

} // namespace sv::exporting
