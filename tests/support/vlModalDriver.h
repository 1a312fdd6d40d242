#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Answers modal dialogs that the code under test opens with exec(): an answer
// runs, from the event loop, on the first modal widget that appears (other than
// `ignore`), and may click its buttons or press keys.
//
// Every answer belongs to the driver that armed it: destroying the driver drops
// the answers not used yet, so an answer of a failed test can never act on a
// later test's dialogs or write into what its own test left behind. Keep one
// driver per test function or fixture, declared after the variables its
// answers use (so it goes first).
class vlModalDriver : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *modal)>;

    explicit vlModalDriver(QObject *parent = nullptr);
    ~vlModalDriver() override;

    // Arms a one-shot answer; checks the active modal widget every few ms until it
    // appears or `timeoutMs` has passed.
    void whenModal(Action action, int timeoutMs = 10000, QWidget *ignore = nullptr);

    // Common answers for vlMessageBox: records the shown text, then presses a button.
    void answerMessageBox(const QString &buttonName, QString *shownText = nullptr, int timeoutMs = 10000);

    // Drops every answer not used yet.
    void cancel();

    // Clicks a vlPushButton (mouse press and release) found by object name.
    static bool clickButton(QWidget *dialog, const QString &buttonName);
};
