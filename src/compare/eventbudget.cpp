#include "compare/eventbudget.h"

#include <QCoreApplication>

namespace sv::compare {

void EventBudget::start() {
    m_cancelled = false;
    m_turns = 0;
    // The first level lets the events through at once: what the user did just before is seen.
    m_sinceTurn.invalidate();
}

void EventBudget::operator()() {
    if (!m_cancelled && m_sinceTurn.isValid() && m_sinceTurn.elapsed() < m_budgetMs)
        return;
    if (!m_cancelled) {
        ++m_turns;
        QCoreApplication::processEvents();
        m_sinceTurn.start();
    }
    if (m_cancelled)
        throw ComparisonCancelled();
}

} // namespace sv::compare
