#include "highlight/scanner.h"

#include "highlight/keywords.h"
#include "highlight/language.h"

#include <QChar>

namespace sv::highlight {

namespace {

constexpr bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
constexpr bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

// The first character of a token selects its scanner. The end of the line is found by length, so
// a U+0000 inside a line is an ordinary unknown character rather than a premature line end.
constexpr std::array<Scanner::ScanProc, 256> Scanner::buildProcTable() {
    std::array<ScanProc, 256> table{};
    for (auto& proc : table)
        proc = &Scanner::symbolProc;
    table[0] = &Scanner::unknownProc;
    for (int c = 1; c <= 32; ++c)
        table[c] = &Scanner::spaceProc;
    table['\n'] = &Scanner::lfProc;
    table['\r'] = &Scanner::crProc;
    table['#'] = &Scanner::symbolRProc;
    table['$'] = &Scanner::includeProc;
    table['\''] = &Scanner::stringProc;
    table['.'] = &Scanner::pointProc;
    table['/'] = &Scanner::slashProc;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = &Scanner::numberProc;
    for (int c = 0; c < 256; ++c) {
        if (isIdentChar(char16_t(c)))
            table[c] = &Scanner::identProc;
    }
    table['{'] = &Scanner::braceOpenProc;
    table['}'] = &Scanner::unknownProc;
    for (int c = 127; c < 256; ++c)
        table[c] = &Scanner::unknownProc;
    return table;
}

constinit const std::array<Scanner::ScanProc, 256> Scanner::kProcTable = Scanner::buildProcTable();

void Scanner::setLine(QStringView line) {
    m_line = line;
    m_text = line.utf16();
    m_length = line.size();
    m_run = 0;
    next();
}

void Scanner::next() {
    m_tokenPos = m_run;
    if (m_range == Range::rsBraceComment) {
        braceCommentProc();
        return;
    }
    // Slash comments, include text and strings end with their line.
    m_range = Range::rsUnknown;
    if (m_run >= m_length) {
        nullProc();
        return;
    }
    const char16_t c = m_text[m_run];
    (this->*(c < 256 ? kProcTable[c] : &Scanner::unknownProc))();
}

void Scanner::nullProc() {
    m_kind = TokenKind::tkNull;
}

void Scanner::lfProc() {
    m_kind = TokenKind::tkSpace;
    ++m_run;
}

void Scanner::crProc() {
    m_kind = TokenKind::tkSpace;
    ++m_run;
    if (m_run < m_length && m_text[m_run] == u'\n')
        ++m_run;
}

void Scanner::spaceProc() {
    m_kind = TokenKind::tkSpace;
    ++m_run;
    while (m_run < m_length && m_text[m_run] >= 1 && m_text[m_run] <= 32)
        ++m_run;
}

void Scanner::symbolProc() {
    m_kind = TokenKind::tkSymbol;
    ++m_run;
}

void Scanner::symbolRProc() {
    m_kind = TokenKind::tkSymbolR;
    ++m_run;
}

void Scanner::unknownProc() {
    m_kind = TokenKind::tkUnknown;
    const char16_t c = m_text[m_run++];
    if (QChar::isHighSurrogate(c) && m_run < m_length && QChar::isLowSurrogate(m_text[m_run]))
        ++m_run;
}

// From "$" or "{$" up to and including the next "}", else to the end of the line.
void Scanner::includeProc() {
    m_kind = TokenKind::tkCommentIncl;
    m_range = Range::rsInclude;
    ++m_run;
    while (m_run < m_length) {
        if (m_text[m_run++] == u'}') {
            m_range = Range::rsUnknown;
            return;
        }
    }
}

// No escape for a doubled quote: 'it''s' is two strings.
void Scanner::stringProc() {
    m_kind = TokenKind::tkString;
    m_range = Range::rsString;
    ++m_run;
    while (m_run < m_length) {
        if (m_text[m_run++] == u'\'') {
            m_range = Range::rsUnknown;
            return;
        }
    }
}

void Scanner::pointProc() {
    m_kind = m_run > 0 && isDigit(m_text[m_run - 1]) ? TokenKind::tkNumber : TokenKind::tkIdentifier;
    ++m_run;
}

void Scanner::slashProc() {
    if (m_run + 1 < m_length && m_text[m_run + 1] == u'/') {
        m_kind = TokenKind::tkComment;
        m_range = Range::rsSlashComment;
        m_run = m_length;
        return;
    }
    m_kind = TokenKind::tkIdentifier;
    ++m_run;
}

// A digit right after a letter looks like part of the name, so it takes the identifier colour.
void Scanner::numberProc() {
    m_kind = m_run > 0 && isLetter(m_text[m_run - 1]) ? TokenKind::tkIdentifier : TokenKind::tkNumber;
    ++m_run;
}

void Scanner::identProc() {
    const qsizetype start = m_run;
    while (m_run < m_length && isIdentChar(m_text[m_run]))
        ++m_run;
    m_kind = keywordKind(m_line.sliced(start, m_run - start));
}

void Scanner::braceOpenProc() {
    if (m_run + 1 < m_length && m_text[m_run + 1] == u'$') {
        includeProc();
        return;
    }
    m_kind = TokenKind::tkComment;
    m_range = Range::rsBraceComment;
    ++m_run;
    commentUpToBrace();
}

// A token scanned while a brace comment is open (the rest of a line or a following line).
void Scanner::braceCommentProc() {
    if (m_run >= m_length) {
        nullProc();
        return;
    }
    switch (m_text[m_run]) {
    case u'\n':
        lfProc();
        return;
    case u'\r':
        crProc();
        return;
    default:
        m_kind = TokenKind::tkComment;
        commentUpToBrace();
    }
}

// Comments do not nest: the first "}" closes.
void Scanner::commentUpToBrace() {
    while (m_run < m_length) {
        if (m_text[m_run++] == u'}') {
            m_range = Range::rsUnknown;
            return;
        }
    }
}

Range scanLine(QStringView line, Range range, std::vector<TokenRun>& runs) {
    runs.clear();
    Scanner scanner;
    scanner.setRange(range);
    for (scanner.setLine(line); !scanner.eol(); scanner.next())
        runs.push_back(TokenRun{scanner.tokenPos(), scanner.tokenLength(), scanner.tokenKind()});
    return scanner.range();
}

} // namespace sv::highlight
