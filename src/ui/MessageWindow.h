#pragma once
// The message window (frmFendrelMsgBox): one long text in a fixed-pitch box
// sized to the text, an Exit button and an optional Print button.

#include "ui/MessageWindowLayout.h"

#include <QDialog>

class QPrinter;
class QPushButton;
class QTextEdit;

namespace quorvel {

class ModalRunner;

class MessageWindow : public QDialog {
    Q_OBJECT
public:
    MessageWindow(ModalRunner& runner, QWidget* parent = nullptr);

    // Sizes the window (in twips) and lays the controls out.
    void applyLayout(const MessageWindowLayout& layout);
    // Prints the selected text, or all of it when nothing is selected.
    void printText(QPrinter& printer);

    QTextEdit* text() const { return m_text; }

public slots:
    void cmdPrint_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ModalRunner& m_runner;
    QTextEdit* m_text;
    QPushButton* m_print;
    QPushButton* m_exit;
    MessageWindowLayout m_layout;
};

// Opens a message window with `message`, waits until it is closed and
// releases it. An empty `title` becomes the program's name (and the caller's
// variable holds it afterwards). A failure inside shows a message box.
void ShowFendrelMsgBox(ModalRunner& runner, QWidget* parent, const QString& message, QString& title, bool showPrint,
                       bool keepSize);

} // namespace quorvel
