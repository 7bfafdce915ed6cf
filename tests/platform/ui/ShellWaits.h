// Waiting in shell tests: the event loop runs (and with it the GUI thread's messages and the
// idle processing) until a condition holds or the time is up.
#pragma once

#include <QTest>

// True when the condition came to hold within the time.
template <typename Condition>
bool WaitUntil(Condition condition, int milliseconds = 5000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// Lets the event loop block once, so that idle processing runs.
inline void RunIdle() {
    QTest::qWait(20);
}
