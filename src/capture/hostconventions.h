#pragma once

#include "capture/desktop/hostdesktop.h"
#include "common/formatsnapshot.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace sv::capture {

// The format the host's texts are read with: the program's own, with the host's separators,
// currency symbol and short date and time formats in their place. Month names and AM/PM texts stay
// the program's (the date rule also knows the English ones).
[[nodiscard]] FormatSnapshot withHostConventions(FormatSnapshot program, const HostConventions& host);

// The separators and currency symbol that the money cells of the performance copy's capital lines
// show. The host writes money with two decimals, so the last separator before two closing digits is
// the decimal one and any other the thousand one. Nullopt when no such cell is there or the cells
// disagree; `thousandSeparator` stays empty when no capital reaches a thousand.
struct ShownMoney {
    QString decimalSeparator;
    QString thousandSeparator;
    QString currencySymbol;
};
[[nodiscard]] std::optional<ShownMoney> moneyShownIn(QStringView performanceText);

// How one capture reads the host's texts: the conventions the host's platform told, checked against
// what the performance copy shows, or, when the platform cannot tell, what that copy shows over the
// program's own conventions. `error` says why the copies cannot be read without doubt.
struct ConventionChoice {
    std::optional<FormatSnapshot> format;
    QString error;
};
[[nodiscard]] ConventionChoice chooseConventions(const FormatSnapshot& program,
                                                 const std::optional<HostConventions>& told,
                                                 std::optional<QStringView> performanceText);

} // namespace sv::capture
