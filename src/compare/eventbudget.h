#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <exception>

namespace sv::compare {

// Thrown out of a running comparison once it has been cancelled; the engine then drops its records.
class ComparisonCancelled : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "comparison cancelled"; }
};

// The engine's pending-events handler on a time budget: the application handles its events only
// when `budgetMs` have passed since it last did, so a comparison with many short search levels
// does not pay for the event loop at each of them, while the window still answers within the budget.
class EventBudget {
public:
    static constexpr qint64 kDefaultBudgetMs = 20;

    explicit EventBudget(qint64 budgetMs = kDefaultBudgetMs) : m_budgetMs(budgetMs) {}

    // Starts a comparison: the first call handles the events, the budget counts from there; an
    // earlier cancel is forgotten.
    void start();
    // Asks the running comparison to stop at its next turn of the event loop.
    void cancel() { m_cancelled = true; }
    [[nodiscard]] bool cancelled() const { return m_cancelled; }

    // The handler: handles pending events when the budget is spent; throws ComparisonCancelled when
    // a cancel was asked for (before or while handling them).
    void operator()();

    // How often the events were handled since start().
    [[nodiscard]] qint64 turns() const { return m_turns; }

private:
    qint64 m_budgetMs;
    QElapsedTimer m_sinceTurn;
    qint64 m_turns = 0;
    bool m_cancelled = false;
};

} // namespace sv::compare
