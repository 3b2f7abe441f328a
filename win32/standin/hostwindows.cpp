#include "hostwindows.h"

#include "childrun.h"
#include "controls.h"
#include "hosttexts.h"
#include "wintext.h"

#include <commctrl.h>

#include <algorithm>

namespace sv::win32 {

using standin::ChildKind;
using standin::ChildSetup;
using standin::kScales;
using standin::kSizingModes;

namespace {

// Height of the settings strip at the top of a chart-script child. The page control fills the rest
// of the child below it.
constexpr int kPanelHeight = 34;

HWND createLabelled(HWND parent, const wchar_t* className, const std::string& text, DWORD style = 0) {
    return createChild(parent, className, widened(text), style);
}

void place(HWND window, int x, int y, int width, int height) {
    // Widths and heights below zero, as when a window is smaller than fixed margins, are clamped
    // to 0.
    MoveWindow(window, x, y, std::max(0, width), std::max(0, height), TRUE);
}

// Lines for an edit control: every line ended by CR LF.
std::wstring editText(const std::string& text) {
    std::wstring out;
    for (const wchar_t c : widened(text)) {
        // A CR is added only when the previous written character is not one. For example,
        // "a\nb\r\nc" becomes "a\r\nb\r\nc", so text that already uses CR LF is unchanged.
        if (c == L'\n' && (out.empty() || out.back() != L'\r'))
            out += L'\r';
        out += c;
    }
    return out;
}

// Fills a report list from a host text: the header line as columns, the rest as rows.
void fillList(HWND list, const std::string& hostText) {
    // Redraw stays off while the list is emptied and refilled and is turned back on at the end, so
    // the list paints once.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    // Column 0 is deleted until the call fails, which removes every column left from an earlier
    // fill.
    while (ListView_DeleteColumn(list, 0)) {
    }
    const std::vector<std::vector<std::string>> rows = standin::tableRows(hostText);
    // The column count is the widest row's size. Columns beyond the header line get blank titles.
    size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    for (size_t c = 0; c < columns; ++c) {
        std::wstring title = rows.empty() || c >= rows[0].size() ? L"" : widened(rows[0][c]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 90;
        column.pszText = title.data();
        SendMessageW(list, LVM_INSERTCOLUMNW, c, LPARAM(&column));
    }
    // Row 0 is the header, so data row r becomes item r-1. Cell 0 inserts the item, and later
    // cells set its subitem texts.
    for (size_t r = 1; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            std::wstring cell = widened(rows[r][c]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = int(r - 1);
            item.iSubItem = int(c);
            item.pszText = cell.data();
            SendMessageW(list, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, c == 0 ? 0 : r - 1,
                         LPARAM(&item));
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// The host's context menu at the control's corner; the 1-based entry taken, 0 for none. The menu
// loop takes keys posted to any window of the host, as the capture's Down and Enter are.
int openMenu(HWND control, const std::vector<const wchar_t*>& entries) {
    const HMENU menu = CreatePopupMenu();
    // Ids are 1-based so that the 0 TrackPopupMenu returns when nothing is chosen means none.
    for (size_t i = 0; i < entries.size(); ++i)
        AppendMenuW(menu, MF_STRING, i + 1, entries[i]);
    POINT corner{0, 0};
    ClientToScreen(control, &corner);
    const HWND owner = GetAncestor(control, GA_ROOT);
    // With TPM_RETURNCMD the call blocks in the menu loop and returns the chosen id instead of
    // posting WM_COMMAND.
    const UINT chosen =
        UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, corner.x,
                            corner.y, 0, owner, nullptr));
    DestroyMenu(menu);
    // Posts a WM_NULL to the root window's queue once the menu loop has ended.
    PostMessageW(owner, WM_NULL, 0, 0);
    return int(chosen);
}

// A list view whose context menu opens on a right-button-up, posted or real.
HWND createHostList(HWND parent, std::vector<const wchar_t*> entries, std::function<void(int)> chosen) {
    return createChild(parent, L"TListViewPro", L"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER,
                       [entries = std::move(entries), chosen = std::move(chosen)](
                           HWND list, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                           // Both messages open the menu and return 0, so the list view's own
                           // right-click handling never runs. A dismissed menu (0) calls nothing.
                           if (message != WM_RBUTTONUP && message != WM_CONTEXTMENU)
                               return std::nullopt;
                           if (const int entry = openMenu(list, entries))
                               chosen(entry);
                           return 0;
                       });
}

// A page control: a tab control whose tab sheets are its children. TCM_SETCURFOCUS selects the tab
// as the host's does, shows its sheet and then calls `focused`.
class PageControl {
public:
    // The hook captures `this`, so a PageControl must stay at one address for its tab window's
    // life. Both children hold it through std::unique_ptr.
    PageControl(HWND parent, std::function<void(int)> focused) : m_focused(std::move(focused)) {
        m_tabs = createChild(
            parent, L"TPageControl", L"", WS_CLIPCHILDREN | TCS_MULTILINE,
            [this](HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                if (message == TCM_SETCURFOCUS) {
                    // The system tab control handles the focus first. Then select shows the sheet
                    // and calls `focused`. Select's own TCM_SETCURSEL passes through this hook
                    // untouched.
                    const LRESULT result = CallWindowProcW(baseProcedure(), tabs, message, wParam, lParam);
                    select(int(wParam));
                    return result;
                }
                // The sheets are resized, but WM_SIZE still reaches the tab control itself.
                if (message == WM_SIZE)
                    layoutSheets();
                return std::nullopt;
            });
    }
    // A lazy sheet's window is made when its tab is first focused, as the host makes it; until then
    // the tab has no sheet (nullptr).
    HWND addSheet(const std::string& caption, bool lazy = false) {
        std::wstring text = widened(caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // Each tab is inserted at the current count, so tab index, m_sheets and m_captions stay
        // parallel.
        SendMessageW(m_tabs, TCM_INSERTITEMW, m_sheets.size(), LPARAM(&item));
        m_captions.push_back(text);
        m_sheets.push_back(nullptr);
        if (!lazy)
            makeSheet(m_sheets.size() - 1);
        // This is null for a lazy sheet, so callers that hook or fill it must not pass lazy true.
        return m_sheets.back();
    }
    [[nodiscard]] HWND window() const { return m_tabs; }
    [[nodiscard]] HWND sheet(size_t index) const { return m_sheets[index]; }
    [[nodiscard]] std::wstring caption(size_t index) const {
        // The caption is read back from the control into 64 characters, so longer captions come
        // back cut to 63.
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = int(std::size(text));
        SendMessageW(m_tabs, TCM_GETITEMW, index, LPARAM(&item));
        return text;
    }
    void select(int index) {
        // An out-of-range index changes nothing and does not call `focused`.
        if (index < 0 || size_t(index) >= m_sheets.size())
            return;
        SendMessageW(m_tabs, TCM_SETCURSEL, WPARAM(index), 0);
        // A lazy sheet is made here on its first selection. Then exactly the selected sheet among
        // those made is shown.
        if (!m_sheets[size_t(index)])
            makeSheet(size_t(index));
        for (size_t i = 0; i < m_sheets.size(); ++i)
            if (m_sheets[i])
                ShowWindow(m_sheets[i], int(i) == index ? SW_SHOW : SW_HIDE);
        // `focused` runs on every selection, including reselecting a tab, so callbacks must
        // tolerate repeats.
        if (m_focused)
            m_focused(index);
    }
    void layoutSheets() {
        RECT area;
        GetClientRect(m_tabs, &area);
        // With FALSE, the macro shrinks the tab control's client rectangle to the display area
        // below the tabs.
        TabCtrl_AdjustRect(m_tabs, FALSE, &area);
        for (const HWND sheet : m_sheets)
            if (sheet)
                place(sheet, area.left, area.top, area.right - area.left, area.bottom - area.top);
    }

private:
    void makeSheet(size_t index) {
        const HWND sheet = createChild(m_tabs, L"TTabSheet", m_captions[index]);
        // A sheet made while its tab is current, as when select makes it, starts shown, and any
        // other starts hidden.
        ShowWindow(sheet, int(index) == TabCtrl_GetCurSel(m_tabs) ? SW_SHOW : SW_HIDE);
        m_sheets[index] = sheet;
        layoutSheets();
    }

    // The system class is queried on each call, so TCM_SETCURFOCUS reaches the tab control
    // directly rather than through hostProcedure.
    static WNDPROC baseProcedure() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        GetClassInfoExW(nullptr, WC_TABCONTROLW, &wc);
        return wc.lpfnWndProc;
    }

    HWND m_tabs = nullptr;
    std::vector<HWND> m_sheets;
    std::vector<std::wstring> m_captions;
    std::function<void(int)> m_focused;
};

// Fills a whole sheet with its one control.
void fillSheet(HWND sheet, HWND control) {
    RECT r;
    GetClientRect(sheet, &r);
    // The control takes the sheet's whole client area.
    place(control, 0, 0, r.right, r.bottom);
}

// Focusing the results tab the scenario names freezes the host, answering no one.
std::function<void(int)> hangOnTab(const standin::Misbehaviour& m) {
    return [tab = m.hangTab, ms = m.hangMs](int index) {
        // The Sleep runs on the window thread inside the focus handling, so no window of the host
        // answers until it ends. A duration of 0 or less does nothing.
        if (index == tab && ms > 0)
            Sleep(DWORD(ms));
    };
}

// Resizes a sheet's single control with the sheet.
MessageHook fillOnSize() {
    return [](HWND sheet, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Always returns nullopt, so the sheet's class still sees WM_SIZE. GetWindow with GW_CHILD
        // gives the sheet's first child.
        if (message == WM_SIZE)
            if (const HWND control = GetWindow(sheet, GW_CHILD))
                fillSheet(sheet, control);
        return std::nullopt;
    };
}

// The settings panel of a child window; its Run button (id kRunId) calls `run`.
constexpr int kRunId = 1001;
HWND createRunPanel(HWND child, std::function<void()> run) {
    return createChild(
        child, L"TPanel", L"", WS_CLIPCHILDREN,
        [run = std::move(run)](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            // Button clicks go to the button's parent, the panel. Only the Run id triggers `run`,
            // and other notifications, such as the check box's, pass on.
            if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kRunId)
                run();
            return std::nullopt;
        });
}

// ---------------------------------------------------------------------------------------------------

class ChartScriptChild : public HostChild {
public:
    // The copier is shared by every child and owned by HostFrame, which keeps it for as long as
    // the children.
    ChartScriptChild(ChildSetup setup, standin::HostFormat format, HostCopier& copier)
        : m_setup(std::move(setup)), m_format(std::move(format)), m_copier(copier) {}

    void build(HWND child) override {
        m_panel = createRunPanel(child, [this] { run(); });
        m_positionSize =
            createLabelled(m_panel, L"TMMEdit", m_setup.positionSize, WS_BORDER | ES_AUTOHSCROLL);
        m_barRange = createLabelled(m_panel, L"TBarRangeEdit",
                                    m_setup.barRange.value_or(std::to_string(m_setup.bars)), WS_BORDER);
        m_fast = createLabelled(m_panel, L"TSpinEdit",
                                std::to_string(standin::shownParameters(m_setup.parameters).fastPeriod),
                                WS_BORDER | ES_NUMBER);
        m_slow = createLabelled(m_panel, L"TSpinEdit",
                                std::to_string(standin::shownParameters(m_setup.parameters).slowPeriod),
                                WS_BORDER | ES_NUMBER);
        m_short = createChild(m_panel, L"TCheckBox", L"Short", BS_AUTOCHECKBOX);
        SendMessageW(m_short, BM_SETCHECK, m_setup.parameters.allowShort ? BST_CHECKED : BST_UNCHECKED, 0);
        const HWND runButton = createChild(m_panel, L"TButton", L"Run", BS_PUSHBUTTON);
        // createChild assigns no id, so the Run id is set afterwards for the panel hook to match.
        SetWindowLongPtrW(runButton, GWLP_ID, kRunId);

        m_pages = std::make_unique<PageControl>(child, hangOnTab(m_setup.misbehaviour));
        for (const char* caption :
             {"&Chart", "&Performance", "&Trades", "&Optimization", "&Commentary", "&Editor"})
            setHook(m_pages->addSheet(caption), fillOnSize());
        createChild(m_pages->sheet(0), L"TChart", L"");
        // The copy reads m_texts when the entry is chosen, so it always copies the latest run's
        // text.
        m_performance = createHostList(m_pages->sheet(1), {L"Copy to Clipboard"}, [this](int) {
            m_copier.copy(m_setup.misbehaviour, "Performance", m_setup.performance, m_texts.performance);
        });
        m_trades = createHostList(m_pages->sheet(2), {L"Copy Trades", L"Copy Price Data", L"Copy Equity"},
                                  [this](int entry) {
                                      const standin::Misbehaviour& m = m_setup.misbehaviour;
                                      // Entry 1 is Trades, entry 2 Price Data, and any other, in
                                      // practice 3, is Equity.
                                      if (entry == 1)
                                          m_copier.copy(m, "Trades", m_setup.trades, m_texts.trades);
                                      else if (entry == 2)
                                          m_copier.copy(m, "PriceData", m_setup.priceData, m_texts.priceData);
                                      else
                                          m_copier.copy(m, "Equity", m_setup.equity, m_texts.equity);
                                  });
        m_editor = createChild(m_pages->sheet(5), L"TSynMemo", L"",
                               ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_NOHIDESEL,
                               [this](HWND editor, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                   // Replaces the edit control's own context menu with the host's
                                   // menu.
                                   if (message != WM_RBUTTONUP && message != WM_CONTEXTMENU)
                                       return std::nullopt;
                                   editorMenu(editor);
                                   return 0;
                               });
        // A script given by the scenario is set once here. Without one, each run writes the
        // generated script.
        if (m_setup.scriptText)
            setScript(*m_setup.scriptText);
        for (size_t i = 0; i < 6; ++i)
            fillSheet(m_pages->sheet(i), GetWindow(m_pages->sheet(i), GW_CHILD));
        // The first run fills the result lists before the window is laid out and shown.
        run();
    }

    void layout(int width, int height) override {
        place(m_panel, 0, 0, width, kPanelHeight);
        int x = 4;
        // Controls are placed left to right with 6 px gaps. Starting at x = 4, they sit at 4, 130,
        // 206, 262, 318 and 394.
        for (const auto& [control, w] : {std::pair{m_positionSize, 120},
                                         {m_barRange, 70},
                                         {m_fast, 50},
                                         {m_slow, 50},
                                         {m_short, 70},
                                         {GetWindow(m_short, GW_HWNDNEXT), 60}}) {
            place(control, x, 6, w, 22);
            x += w + 6;
        }
        place(m_pages->window(), 0, kPanelHeight, width, height - kPanelHeight);
    }

private:
    void run() {
        // m_setup never changes. Each run starts from the scenario and overrides only what the
        // controls show now.
        ChildSetup now = m_setup;
        now.positionSize = windowText(m_positionSize);
        now.barRange = windowText(m_barRange);
        now.parameters.fastPeriod =
            int(standin::typedNumber(windowText(m_fast), m_setup.parameters.fastPeriod));
        now.parameters.slowPeriod =
            int(standin::typedNumber(windowText(m_slow), m_setup.parameters.slowPeriod));
        now.parameters.allowShort = SendMessageW(m_short, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // m_texts is replaced whole, and both lists are rebuilt from it.
        m_texts = standin::childTexts(now, standin::runChild(now), m_format);
        fillList(m_performance, m_texts.performance);
        fillList(m_trades, m_texts.trades);
        if (!m_setup.scriptText)
            setScript(m_texts.script);
    }

    void setScript(const std::string& text) {
        SetWindowTextW(m_editor, editText(text).c_str());
        // The unchanged flag is what lets copySelection hand out m_script untouched.
        SendMessageW(m_editor, EM_SETMODIFY, FALSE, 0);
        // The script is kept exactly as given, with its own line ends, for whole-script copies.
        m_script = text;
    }

    // Undo, Cut, Copy, Paste, Select All, Find: every entry stays enabled, as the menu is driven by
    // counted Down presses.
    void editorMenu(HWND editor) {
        // Items are numbered 1 to 6. Find (6) and a dismissed menu (0) do nothing.
        switch (openMenu(editor, {L"Undo", L"Cut", L"Copy", L"Paste", L"Select All", L"Find..."})) {
        case 1:
            SendMessageW(editor, EM_UNDO, 0, 0);
            break;
        case 2:
            copySelection();
            // Cut is a copy of the selection followed by deleting it.
            SendMessageW(editor, WM_CLEAR, 0, 0);
            break;
        case 3:
            copySelection();
            break;
        case 4:
            SendMessageW(editor, WM_PASTE, 0, 0);
            break;
        case 5:
            // A range of 0 to -1 selects all text.
            SendMessageW(editor, EM_SETSEL, 0, -1);
            break;
        default:
            break;
        }
    }

    // The selection with CR LF line ends; the whole unchanged script of the scenario byte for byte.
    void copySelection() {
        DWORD start = 0, end = 0;
        SendMessageW(m_editor, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        // An empty selection leaves the clipboard as it was.
        if (start == end)
            return;
        // The edit control's text already ends lines with CR LF, which editText keeps, so the
        // selection positions index this string.
        const std::wstring all = editText(windowText(m_editor));
        const bool whole = start == 0 && end >= all.size();
        // Only an unmodified selection of the whole text copies m_script. A script with LF-only
        // lines is then copied with LF, not the CR LF the editor shows.
        if (whole && SendMessageW(m_editor, EM_GETMODIFY, 0, 0) == 0) {
            putClipboardText(GetAncestor(m_editor, GA_ROOT), m_script);
            return;
        }
        putClipboardText(GetAncestor(m_editor, GA_ROOT),
                         narrowed(std::wstring_view(all).substr(start, end - start)));
    }

    ChildSetup m_setup;
    standin::HostFormat m_format;
    HostCopier& m_copier;
    // The texts of the last run, which both fill the lists and feed every copy.
    standin::ChildTexts m_texts;
    std::string m_script;
    std::unique_ptr<PageControl> m_pages;
    HWND m_panel = nullptr, m_positionSize = nullptr, m_barRange = nullptr, m_fast = nullptr,
         m_slow = nullptr, m_short = nullptr, m_performance = nullptr, m_trades = nullptr, m_editor = nullptr;
};

// ---------------------------------------------------------------------------------------------------

class SimulatorChild : public HostChild {
public:
    SimulatorChild(ChildSetup setup, standin::HostFormat format, HostCopier& copier)
        : m_setup(std::move(setup)), m_format(std::move(format)), m_copier(copier) {}

    void build(HWND child) override {
        m_panel = createRunPanel(child, [this] { run(); });
        // The settings pages live in the left panel, and focusing a tab builds its page the first
        // time.
        m_settings =
            std::make_unique<PageControl>(m_panel, [this](int index) { buildSettingsPage(size_t(index)); });
        // Sized before any sheet exists, one flag per settings page, since buildSettingsPage
        // checks it.
        m_built.assign(3, false);
        std::vector<bool> lazy;
        for (const char* name : {"Pos Sizing", "Period", "Scale"}) {
            // A page is lazy when its name appears in the setup's lazyTabs.
            lazy.push_back(std::find(m_setup.lazyTabs.begin(), m_setup.lazyTabs.end(), name) !=
                           m_setup.lazyTabs.end());
            m_settings->addSheet(name, lazy.back());
        }
        for (size_t i = 0; i < 3; ++i)
            if (!lazy[i])
                buildSettingsPage(i);
        m_tree = createChild(m_panel, L"TDataSourceTreeView", L"",
                             WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
        fillTree();
        m_fast = createLabelled(m_panel, L"TSpinEdit",
                                std::to_string(standin::shownParameters(m_setup.parameters).fastPeriod),
                                WS_BORDER);
        m_slow = createLabelled(m_panel, L"TSpinEdit",
                                std::to_string(standin::shownParameters(m_setup.parameters).slowPeriod),
                                WS_BORDER);
        // The Run button is made after m_slow, so layout's sibling walk from m_fast reaches it.
        SetWindowLongPtrW(createChild(m_panel, L"TButton", L"Run", BS_PUSHBUTTON), GWLP_ID, kRunId);

        m_results = std::make_unique<PageControl>(child, hangOnTab(m_setup.misbehaviour));
        // Result sheets are never lazy, so each addSheet returns a window to hook.
        for (const char* caption : {"&Performance", "&Trades", "&Equity"})
            setHook(m_results->addSheet(caption), fillOnSize());
        m_performance = createHostList(m_results->sheet(0), {L"Copy to Clipboard"}, [this](int) {
            m_copier.copy(m_setup.misbehaviour, "Performance", m_setup.performance, m_texts.performance);
        });
        m_trades = createHostList(m_results->sheet(1), {L"Copy Trades", L"Copy Equity"}, [this](int entry) {
            // Entry 1 is Trades, and any other, in practice 2, is Equity.
            if (entry == 1)
                m_copier.copy(m_setup.misbehaviour, "Trades", m_setup.trades, m_texts.trades);
            else
                m_copier.copy(m_setup.misbehaviour, "Equity", m_setup.equity, m_texts.equity);
        });
        createChild(m_results->sheet(2), L"TChart", L"");
        for (size_t i = 0; i < 3; ++i)
            fillSheet(m_results->sheet(i), GetWindow(m_results->sheet(i), GW_CHILD));
        run();
    }

    void layout(int width, int height) override {
        // The panel takes a third of the width up to 320 px. With 900 by 600, it is 300 wide, the
        // tree spans y 240 to 560, and the bottom row sits at y 568.
        const int panelWidth = std::min(320, width / 3);
        place(m_panel, 0, 0, panelWidth, height);
        place(m_settings->window(), 4, 4, panelWidth - 8, 230);
        place(m_tree, 4, 240, panelWidth - 8, height - 280);
        int x = 4;
        // Walks m_fast and the siblings created after it, m_slow and the Run button, placing them
        // 66 px apart.
        for (HWND control = m_fast; control; control = GetWindow(control, GW_HWNDNEXT)) {
            place(control, x, height - 32, 60, 22);
            x += 66;
        }
        place(m_results->window(), panelWidth, 0, width - panelWidth, height);
    }

private:
    // Like the host, a settings page makes its windows only when it is first shown, unless the
    // scenario says it is made with the window. Creation order is the host's child order.
    void buildSettingsPage(size_t index) {
        // Each page is built once. A repeat focus or an out-of-range index returns at once.
        if (index >= m_built.size() || m_built[index])
            return;
        m_built[index] = true;
        const HWND sheet = m_settings->sheet(index);
        int y = 4;
        // Radio buttons stack down the left from y 4 in 24 px steps. Edits sit at x 180 on the row
        // their index names.
        const auto radio = [&](const char* caption, bool checked) {
            const HWND button = createChild(sheet, L"TRadioButton", widened(caption), BS_AUTORADIOBUTTON);
            SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
            place(button, 4, y, 170, 20);
            y += 24;
            return button;
        };
        const auto edit = [&](const std::string& text, int row) {
            const HWND e = createLabelled(sheet, L"TEdit", text, WS_BORDER | ES_AUTOHSCROLL);
            place(e, 180, 4 + row * 24, 90, 20);
            return e;
        };
        // The trailing numbers give each window's place among the sheet's children, which follows
        // creation order.
        if (index == 0) {
            const auto mode = [&](int i) {
                // A mode's radio is checked when its name equals the setup's sizing mode.
                radio(kSizingModes[i], m_setup.positionSizingMode == kSizingModes[i]);
            };
            mode(0);                                      // 0
            m_fixedShares = edit(m_setup.fixedShares, 0); // 1
            mode(1);                                      // 2
            const HWND simuScript =                       // 3
                createChild(sheet, L"TComboBox", L"", CBS_DROPDOWN | WS_VSCROLL);
            // The combo box holds one entry, the setup's script name, and shows it selected.
            SendMessageW(simuScript, CB_ADDSTRING, 0, LPARAM(widened(m_setup.simuScript).c_str()));
            SendMessageW(simuScript, CB_SETCURSEL, 0, 0);
            place(simuScript, 180, 28, 90, 120);
            mode(2);                                                                        // 4
            place(createChild(sheet, L"TLabel", L"% of equity at risk"), 275, 52, 120, 20); // 5
            m_maximumRisk = edit(m_setup.maximumRiskPct, 2);                                // 6
            mode(3);                                                                        // 7
            mode(4);                                                                        // 8
            m_percentOfEquity = edit(m_setup.percentOfEquity, 3);                           // 9
            m_fixedDollar = edit(m_setup.fixedDollar, 4);                                   // 10
            mode(5);                                                                        // 11
        } else if (index == 1) {
            place(createChild(sheet, L"TLabel", L"Bars to load"), 4, 6, 90, 20);
            // Until the Period page is built, m_barRange stays null and run keeps the setup's bar
            // range.
            m_barRange = createLabelled(sheet, L"TBarRangeEdit",
                                        m_setup.barRange.value_or(std::to_string(m_setup.bars)), WS_BORDER);
            place(m_barRange, 100, 4, 90, 20);
        } else {
            for (const char* scale : kScales)
                radio(scale, m_setup.scale == scale);
        }
    }

    void fillTree() {
        std::vector<std::string> sources{"Dow 30", "Nasdaq 100", "S&P 100"};
        // The setup's data source is added after the three fixed names only when it is non-empty
        // and not already among them.
        if (!m_setup.dataSource.empty() &&
            std::find(sources.begin(), sources.end(), m_setup.dataSource) == sources.end())
            sources.push_back(m_setup.dataSource);
        const auto insert = [this](HTREEITEM parent, const std::string& text) {
            std::wstring wide = widened(text);
            TVINSERTSTRUCTW item{};
            item.hParent = parent;
            item.hInsertAfter = TVI_LAST;
            item.item.mask = TVIF_TEXT;
            item.item.pszText = wide.data();
            return HTREEITEM(SendMessageW(m_tree, TVM_INSERTITEMW, 0, LPARAM(&item)));
        };
        for (const std::string& name : sources) {
            const HTREEITEM item = insert(TVI_ROOT, name);
            // Only the setup's source gets its symbols as children and is expanded and selected.
            // With an empty source, nothing is selected.
            if (name != m_setup.dataSource)
                continue;
            for (const std::string& symbol : m_setup.symbols)
                insert(item, symbol);
            SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, LPARAM(item));
            SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
        }
    }

    [[nodiscard]] std::string checkedMode() const {
        // Before the Pos Sizing page is built, no radio exists to read.
        if (!m_built[0])
            return m_setup.positionSizingMode;
        // Returns the caption of the first checked radio on page 0. With none checked, the setup's
        // mode stands.
        for (HWND c = GetWindow(m_settings->sheet(0), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t name[32] = {};
            GetClassNameW(c, name, int(std::size(name)));
            if (std::wstring_view(name) == L"TRadioButton" &&
                SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
                return windowText(c);
        }
        return m_setup.positionSizingMode;
    }

    void run() {
        ChildSetup now = m_setup;
        // An edit whose page was never built is null, so its setup value is used unchanged.
        const auto text = [](HWND e, const std::string& setup) { return e ? windowText(e) : setup; };
        now.positionSizingMode = checkedMode();
        now.fixedShares = text(m_fixedShares, m_setup.fixedShares);
        now.maximumRiskPct = text(m_maximumRisk, m_setup.maximumRiskPct);
        now.percentOfEquity = text(m_percentOfEquity, m_setup.percentOfEquity);
        now.fixedDollar = text(m_fixedDollar, m_setup.fixedDollar);
        if (m_barRange)
            now.barRange = windowText(m_barRange);
        now.parameters.fastPeriod =
            int(standin::typedNumber(windowText(m_fast), m_setup.parameters.fastPeriod));
        now.parameters.slowPeriod =
            int(standin::typedNumber(windowText(m_slow), m_setup.parameters.slowPeriod));
        // allowShort is not read from any control here, so it always comes from the setup.
        m_texts = standin::childTexts(now, standin::runChild(now), m_format);
        fillList(m_performance, m_texts.performance);
        fillList(m_trades, m_texts.trades);
    }

    ChildSetup m_setup;
    standin::HostFormat m_format;
    HostCopier& m_copier;
    standin::ChildTexts m_texts;
    std::unique_ptr<PageControl> m_settings, m_results;
    std::vector<bool> m_built;
    HWND m_panel = nullptr, m_tree = nullptr, m_fast = nullptr, m_slow = nullptr, m_performance = nullptr,
         m_trades = nullptr;
    HWND m_fixedShares = nullptr, m_maximumRisk = nullptr, m_percentOfEquity = nullptr,
         m_fixedDollar = nullptr, m_barRange = nullptr;
};

// The HostFrame pointer passed to CreateWindowExW is stored on WM_NCCREATE. Messages before it,
// and any after the destructor clears it, go to DefWindowProcW.
LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* frame = reinterpret_cast<HostFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!frame)
        return DefWindowProcW(window, message, wParam, lParam);
    return frame->handle(window, message, wParam, lParam);
}

LRESULT CALLBACK childProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The hook is freed on WM_NCDESTROY, but that message, like every unhooked one, still goes to
    // DefMDIChildProcW as MDI children require.
    if (message == WM_NCDESTROY)
        setHook(window, {});
    else if (const std::optional<LRESULT> hooked = runHook(window, message, wParam, lParam))
        return *hooked;
    return DefMDIChildProcW(window, message, wParam, lParam);
}

// Registers the frame class and the two MDI child classes, all with the same cursor and
// button-face background.
bool registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

} // namespace

HostFrame::HostFrame(standin::HostSetup setup, standin::HostFormat format)
    : m_setup(std::move(setup)), m_format(std::move(format)) {}

HostFrame::~HostFrame() {
    // Clears the stored pointer so later messages to the window no longer reach this object.
    if (m_frame)
        SetWindowLongPtrW(m_frame, GWLP_USERDATA, 0);
}

bool HostFrame::create(HINSTANCE instance) {
    if (!registerHostClasses(instance) || !registerWindowClass(instance, kFrameClass, frameProcedure) ||
        !registerWindowClass(instance, kChartScriptClass, childProcedure) ||
        !registerWindowClass(instance, kSimulatorClass, childProcedure))
        return false;
    // The host's caption comes last: a capture that finds the host finds it whole.
    m_frame = CreateWindowExW(0, kFrameClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, 1200, 820, nullptr, nullptr, instance, this);
    if (!m_frame)
        return false;
    // The copier's timers belong to the frame. Until it exists, handle passes WM_TIMER on.
    m_copier = std::make_unique<HostCopier>(m_frame);
    m_toolbar = createChild(m_frame, L"TToolbar97", L"");
    // No Window menu, and MDI child ids start at 0xFF00.
    CLIENTCREATESTRUCT client{nullptr, 0xFF00};
    m_mdiClient = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, 10,
                                  10, m_frame, nullptr, instance, &client);
    m_status = createChild(m_frame, L"TStatusBar", L"Stand-in host: windows for Stratovault");
    if (!m_mdiClient)
        return false;
    // WM_SIZE during creation skipped layout while m_mdiClient was null, so it runs here.
    layout();

    std::vector<HWND> windows;
    int offset = 0;
    // Children are created in setup order, cascaded 28 px apart: 0, 28, 56 and so on.
    for (const ChildSetup& setup : m_setup.children) {
        const bool chart = setup.kind == ChildKind::ChartScript;
        const HWND child = CreateWindowExW(WS_EX_MDICHILD, chart ? kChartScriptClass : kSimulatorClass,
                                           widened(setup.effectiveCaption()).c_str(),
                                           WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                           offset, offset, 900, 600, m_mdiClient, nullptr, instance, nullptr);
        if (!child)
            return false;
        offset += 28;
        std::unique_ptr<HostChild> content;
        if (chart)
            content = std::make_unique<ChartScriptChild>(setup, m_format, *m_copier);
        else
            content = std::make_unique<SimulatorChild>(setup, m_format, *m_copier);
        // The sizing hook is attached only after build, so the child's creation WM_SIZE found no
        // hook. The layout call below supplies it.
        content->build(child);
        // The hook keeps a raw pointer, which stays valid because m_children owns the object for
        // the frame's life.
        HostChild* raw = content.get();
        setHook(child, [raw](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_SIZE)
                raw->layout(LOWORD(lParam), HIWORD(lParam));
            return std::nullopt;
        });
        RECT r;
        GetClientRect(child, &r);
        raw->layout(r.right, r.bottom);
        m_children.push_back(std::move(content));
        windows.push_back(child);
    }
    // The MDI client's topmost child is the active one.
    if (size_t(m_setup.active) < windows.size())
        SendMessageW(m_mdiClient, WM_MDIACTIVATE, WPARAM(windows[size_t(m_setup.active)]), 0);
    SetWindowTextW(m_frame, widened(m_setup.caption).c_str());
    ShowWindow(m_frame, SW_SHOW);
    UpdateWindow(m_frame);
    return true;
}

void HostFrame::layout() {
    RECT r;
    GetClientRect(m_frame, &r);
    // The toolbar takes 28 px at the top and the status bar 22 px at the bottom. With an 800 px
    // client, the MDI client spans y 28 to 778 and the status bar starts at 778.
    constexpr int toolbar = 28, status = 22;
    place(m_toolbar, 0, 0, r.right, toolbar);
    place(m_mdiClient, 0, toolbar, r.right, r.bottom - toolbar - status);
    place(m_status, 0, r.bottom - status, r.right, status);
}

LRESULT HostFrame::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // WM_SIZE returns without DefFrameProcW, so the MDI client keeps the place layout gives
        // it.
        if (m_mdiClient)
            layout();
        return 0;
    case WM_TIMER:
        // Timers that are not late copies go on to DefFrameProcW.
        if (m_copier && m_copier->onTimer(wParam))
            return 0;
        break;
    case WM_DESTROY:
        // Closing the frame ends the message loop with exit code 0.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefFrameProcW(window, m_mdiClient, message, wParam, lParam);
}

} // namespace sv::win32
