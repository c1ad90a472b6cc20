#pragma once
// How processing code reaches the person at the screen. The main window
// implements it; tests use a recording fake that answers as scripted.

#include <QString>

namespace quorvel {

struct Counters;

// The look of a Yes/No question: its icon and the button that Enter presses.
enum class QuestionLook {
    DefaultNo,        // no icon, No is the default button
    DefaultYes,       // no icon, Yes is the default button
    WarningDefaultNo, // exclamation icon, No is the default button
};

class Person {
public:
    virtual ~Person() = default;

    // A message window with an OK button and the program's name as title.
    virtual void showMessage(const QString& text) = 0;
    // The same with the critical-stop icon, for messages that mean the
    // program cannot go on with what was asked.
    virtual void showCriticalMessage(const QString& text) { showMessage(text); }
    // The same with a title of the caller's own (one that says how a test
    // ended, for instance) in place of the program's name.
    virtual void showTitledMessage(const QString& text, const QString& title) { showMessage(text); }
    // A Yes/No question with the program's name as title, no icon and No as
    // the default button; true means Yes.
    virtual bool askYesNo(const QString& question) = 0;
    // The same question with the icon and default button of `look`.
    virtual bool askYesNoAs(const QString& question, QuestionLook look) { return askYesNo(question); }
    // The busy (hourglass) pointer while a step keeps the thread, and the
    // normal pointer again after it. Calls come in pairs (see BusyPointer).
    virtual void showBusy(bool busy) {}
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
    virtual void ShowFendrelMsgBox(const QString& message, const QString& title, bool showPrint, bool keepSize)
    {
        showMessage(message);
    }
};

// The busy pointer for as long as it lives.
class BusyPointer {
public:
    explicit BusyPointer(Person& person) : m_person(person) { m_person.showBusy(true); }
    ~BusyPointer() { m_person.showBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Person& m_person;
};

} // namespace quorvel
