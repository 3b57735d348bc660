#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QWebEnginePage;

// Tests wait for a state, never for a time. These turn the event loop until the state holds.
// Their limit measures nothing: it only ends a wait for a state that will never come, and lies far
// beyond what the busiest machine needs (the test runner gives a whole test 300 s).
namespace WaitFor {

constexpr int LimitMs = 120000;

// Until `holds` is true; false when it never was.
bool state(const std::function<bool()>& holds);

// The same in an event loop of its own, as a modal dialog's loop turns: for an answer that holds a
// dialog open (Dialogs::Answerer::WhileOpen).
bool stateInOwnLoop(const std::function<bool()>& holds);

// Runs `script` in the page until its result satisfies `accept`; the last result comes back in
// `last`. A page drops the scripts it was asked to run when it loads another document, so the
// script is asked again whenever its last answer came or a load ended; an answer that comes after
// the wait has ended is ignored.
bool script(QWebEnginePage* page, const QString& script, const std::function<bool(const QVariant&)>& accept,
            QVariant* last = nullptr);

} // namespace WaitFor
