#pragma once

#include <QString>

#include <functional>

class QWidget;

// Answers modal dialogs that the code under test opens with exec(): the action
// runs, from the event loop, on the first modal widget that appears (other than
// `ignore`), and may click its buttons or press keys.
class vlModalDriver
{
public:
    using Action = std::function<void(QWidget *modal)>;

    // Arms a one-shot answer; checks the active modal widget every few ms until it
    // appears or `timeoutMs` has passed.
    static void whenModal(Action action, int timeoutMs = 10000, QWidget *ignore = nullptr);

    // Common answers for vlMessageBox: records the shown text, then presses a button.
    static void answerMessageBox(const QString &buttonName, QString *shownText = nullptr,
                                 int timeoutMs = 10000);
    // Clicks a vlPushButton (mouse press and release) found by object name.
    static bool clickButton(QWidget *dialog, const QString &buttonName);
};
