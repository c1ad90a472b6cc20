#pragma once
// How processing code reaches the person at the screen. The main window
// implements it; tests use a recording fake that answers as scripted.

#include <QString>

namespace quorvel {

struct Counters;

// The look of a Yes/No question: its icon and the button that Enter presses.
enum class QuestionLook {
    DefaultNo,         // no icon, No is the default button
    DefaultYes,        // no icon, Yes is the default button
    WarningDefaultNo,  // exclamation icon, No is the default button
};

class Person {
public:
    virtual ~Person() = default;

    // A message window with an OK button and the program's name as title.
    virtual void showMessage(const QString& text) = 0;
    // The same with the critical-stop icon, for messages that mean the
    // program cannot go on with what was asked.
    virtual void showCriticalMessage(const QString& text) { showMessage(text); }
    // A Yes/No question with the program's name as title, no icon and No as
    // the default button; true means Yes.
    virtual bool askYesNo(const QString& question) = 0;
    // The same question with the icon and default button of `look`.
    virtual bool askYesNoAs(const QString& question, QuestionLook look) { return askYesNo(question); }
    // The main window's status line (lblStatus).
    virtual void setStatus(const QString& text) = 0;
    // What the status line shows now (a manual run restores it at its end).
    virtual QString currentStatus() const { return QString(); }
    // The good/bad counters of orders, customers and products.
    virtual void showCounters(const Counters& counters) = 0;
    // Processing was started or stopped (AppState::ProcessRunning): the
    // window shows the running or stopped look at once, timer included.
    virtual void showRunningState() {}
    // The current or last web order processed (lblWebRef).
    virtual void setWebReference(const QString& text) = 0;
    // A long text in the message window (fixed-pitch, sized to the text, an
    // Exit button and, when `showPrint`, a Print button). An empty title
    // means the program's name. Waits until the person closes it.
    virtual void ShowFendrelMsgBox(const QString& message, const QString& title, bool showPrint,
                                   bool keepSize)
    {
        showMessage(message);
    }
};

} // namespace quorvel
