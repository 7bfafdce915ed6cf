// Waiting in shell tests: the event loop runs (and with it the GUI thread's messages and the
// idle processing) until a condition holds or the time is up.
#pragma once

#include <QEventLoop>
#include <QTest>
#include <QTimer>

// True when the condition came to hold within the time.
template <typename Condition>
bool WaitUntil(Condition condition, int milliseconds = 5000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// Runs the event loop until it has nothing to do and waits, so that idle processing runs.
inline void RunIdle() {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}
