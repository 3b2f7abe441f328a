#pragma once

#include "highlight/tokens.h"

#include <QStringView>

#include <array>
#include <vector>

namespace sv::highlight {

// One token of a line: a span of the line's text.
struct TokenRun {
    qsizetype start = 0;
    qsizetype length = 0;
    TokenKind kind = TokenKind::tkNull;

    friend bool operator==(const TokenRun&, const TokenRun&) = default;
};

// The line scanner of the host's script language. Given one line and the range left by the line
// before, it cuts the line into tokens. Tokens are spans of the caller's text: the scanner copies
// nothing and allocates nothing, so the text must outlive the scan of its line.
//
// Driving loop, as an editor does it:
//     scanner.setRange(stateOfPreviousLine);
//     for (scanner.setLine(text); !scanner.eol(); scanner.next())
//         use(scanner.tokenPos(), scanner.tokenLength(), scanner.tokenKind());
//     stateOfThisLine = scanner.range();
//
// Characters are UTF-16 code units; units from 128 up behave as the high half of a single-byte
// code page (tkUnknown), and a surrogate pair is one two-unit tkUnknown token.
class Scanner {
public:
    // Takes the line, sets the run position to 0 and scans the first token.
    void setLine(QStringView line);
    // Scans the next token. At the end of the line it keeps giving tkNull without moving.
    void next();

    [[nodiscard]] bool eol() const { return m_kind == TokenKind::tkNull; }
    [[nodiscard]] TokenKind tokenKind() const { return m_kind; }
    [[nodiscard]] qsizetype tokenPos() const { return m_tokenPos; }
    [[nodiscard]] qsizetype tokenLength() const { return m_run - m_tokenPos; }
    [[nodiscard]] QStringView token() const { return m_line.sliced(m_tokenPos, m_run - m_tokenPos); }
    [[nodiscard]] qsizetype runPosition() const { return m_run; }

    [[nodiscard]] Range range() const { return m_range; }
    void setRange(Range range) { m_range = range; }
    void resetRange() { m_range = Range::rsUnknown; }

private:
    using ScanProc = void (Scanner::*)();
    static constexpr std::array<ScanProc, 256> buildProcTable();
    static const std::array<ScanProc, 256> kProcTable;

    void nullProc();
    void lfProc();
    void crProc();
    void spaceProc();
    void symbolProc();
    void symbolRProc();
    void unknownProc();
    void includeProc();
    void stringProc();
    void pointProc();
    void slashProc();
    void numberProc();
    void identProc();
    void braceOpenProc();
    void braceCommentProc();
    void commentUpToBrace();

    QStringView m_line;
    const char16_t* m_text = nullptr;
    qsizetype m_length = 0;
    qsizetype m_run = 0;
    qsizetype m_tokenPos = 0;
    TokenKind m_kind = TokenKind::tkNull;
    Range m_range = Range::rsUnknown;
};

// Scans one whole line starting from `range` (the range stored for the line before). Fills `runs`
// (cleared first; its capacity is reused) with every token except the end-of-line tkNull and
// returns the range to store for this line. Used by the script exporters.
Range scanLine(QStringView line, Range range, std::vector<TokenRun>& runs);

} // namespace sv::highlight
