#pragma once
// A Person that records what processing code shows and answers questions
// from a script (Yes unless told otherwise).

#include "core/AppState.h"
#include "core/Person.h"

#include <QStringList>
#include <deque>

namespace quorvel::testing {

class FakePerson : public Person {
public:
    void showMessage(const QString& text) override { showTitledMessage(text, QStringLiteral("Quorvel")); }
    void showTitledMessage(const QString& text, const QString& title) override
    {
        messages << text;
        titles << title;
    }
    void showBusy(bool busy) override { busyChanges << busy; }
    bool askYesNo(const QString& question) override { return askYesNoAs(question, QuestionLook::DefaultNo); }
    bool askYesNoAs(const QString& question, QuestionLook look) override
    {
        questions << question;
        looks << look;
        if (answers.empty())
            return defaultAnswer;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void setStatus(const QString& text) override { statuses << text; }
    QString currentStatus() const override { return statuses.isEmpty() ? initialStatus : statuses.last(); }
    void showCounters(const Counters& c) override
    {
        lastCounters = c;
        ++counterUpdates;
    }
    void showRunningState() override { ++runningStateShows; }
    void setWebReference(const QString& text) override { webReferences << text; }
    void ShowFendrelMsgBox(const QString& message, const QString& title, bool showPrint, bool keepSize) override
    {
        longMessages << message;
        longTitles << title;
    }

    QStringList messages;
    QStringList titles;      // one per message
    QList<bool> busyChanges; // the busy pointer switched on (true) and off
    QStringList questions;
    QList<QuestionLook> looks; // one per question
    QStringList statuses;
    QString initialStatus = QStringLiteral("NOT running");
    QStringList webReferences;
    QStringList longMessages; // texts shown in the message window
    QStringList longTitles;
    Counters lastCounters;
    int counterUpdates = 0;
    int runningStateShows = 0;
    std::deque<bool> answers;
    bool defaultAnswer = true;
};

} // namespace quorvel::testing
