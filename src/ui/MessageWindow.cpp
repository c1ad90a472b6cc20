/*
 * Builds the message dialog: a fixed-pitch plain-text box with Print and Exit buttons, all placed
 * by absolute geometry worked out in twips and divided down to pixels. ShowFendrelMsgBox sizes a
 * layout from the message, applies it, fills the text and runs the window through the ModalRunner.
 * After that, resizeEvent moves the controls from the stored m_layout whenever the window changes
 * size. Print goes through a print dialog, and then printText prints either the selection or the
 * whole text.
 */
#include "ui/MessageWindow.h"

#include "core/Context.h"
#include "ui/ModalRunner.h"

#include <QFont>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <exception>
#include <new>

namespace quorvel {

namespace {

// Integer division truncates toward zero: 12975 twips give 865 pixels and 7 twips give 0.
int px(int twips)
{
    return twips / kTwipsPerPixel;
}

} // namespace

MessageWindow::MessageWindow(ModalRunner& runner, QWidget* parent) : QDialog(parent), m_runner(runner)
{
    setObjectName(QStringLiteral("frmFendrelMsgBox"));
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtMessage"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_text->setFont(font);
    m_text->setAcceptRichText(false);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);

    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_print->setStyleSheet(QStringLiteral("background-color: #A0A0FF;"));
    // With autoDefault off, neither button becomes the dialog's default when it takes focus.
    m_print->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("cmdExit"));
    m_exit->setStyleSheet(QStringLiteral("background-color: #FF8080;"));
    m_exit->setAutoDefault(false);

    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept); // Esc rejects: also closes
    connect(m_print, &QPushButton::clicked, this, &MessageWindow::cmdPrint_Click);
    // Gives the controls the design geometry (12975 x 7725 twips) even when the caller never calls
    // applyLayout.
    applyLayout(MessageWindowLayout{});
}

void MessageWindow::applyLayout(const MessageWindowLayout& layout)
{
    // Stored before resize() so that a resizeEvent delivered by that call starts from this layout
    // and not from the previous one.
    m_layout = layout;
    m_print->setVisible(layout.printVisible);
    resize(px(layout.windowWidth), px(layout.windowHeight)); // runs the resize layout
    // Recomputed here, so the result is the same whether resize() delivered its event now or
    // later. For the design size 12975 x 7725 this moves Exit to 11760, the text height to 6845
    // and the buttons' top to 7070.
    m_layout = resizeMessageWindow(layout, layout.windowWidth, layout.windowHeight);
    // Here the buttons get their size as well as their position; resizeEvent only moves them.
    m_text->setGeometry(px(m_layout.textLeft), px(m_layout.textTop), px(m_layout.textWidth), px(m_layout.textHeight));
    m_print->setGeometry(px(m_layout.printLeft), px(m_layout.buttonsTop), px(m_layout.buttonWidth),
                         px(m_layout.buttonHeight));
    m_exit->setGeometry(px(m_layout.exitLeft), px(m_layout.buttonsTop), px(m_layout.buttonWidth),
                        px(m_layout.buttonHeight));
}

void MessageWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize inner = event->size();
    // The pixel size is turned back into twips. For example, 900 x 600 pixels is 13500 x 9000
    // twips, which gives a text box of 13500 x 8120, buttons at top 8345 and Exit at 12285. Sizes
    // not above the thresholds keep the earlier values.
    m_layout = resizeMessageWindow(m_layout, inner.width() * kTwipsPerPixel, inner.height() * kTwipsPerPixel);
    m_text->setGeometry(px(m_layout.textLeft), px(m_layout.textTop), px(m_layout.textWidth), px(m_layout.textHeight));
    m_print->move(px(m_layout.printLeft), px(m_layout.buttonsTop));
    m_exit->move(px(m_layout.exitLeft), px(m_layout.buttonsTop));
}

void MessageWindow::cmdPrint_Click()
{
    // An empty box shows a message and never opens the print dialog.
    if (m_text->toPlainText().isEmpty()) {
        showProgramMessage(m_runner, this, QStringLiteral("Nothing to print"));
        return;
    }
    QPrinter printer;
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, this);
    // No page numbers; a selection is printed when there is one.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, m_text->textCursor().hasSelection());
    // A cancelled print dialog prints nothing.
    if (m_runner.runDialog(dialog) != QDialog::Accepted)
        return;
    try {
        printText(printer);
    } catch (const std::exception&) {
        // A print failure ends the click without a message.
    }
}

void MessageWindow::printText(QPrinter& printer)
{
    const QTextCursor cursor = m_text->textCursor();
    // The selection goes through a temporary document carrying the box's font, so the printout
    // keeps the fixed pitch; only its plain text is kept.
    if (cursor.hasSelection()) {
        QTextDocument selection;
        selection.setDefaultFont(m_text->font());
        selection.setPlainText(cursor.selection().toPlainText());
        selection.print(&printer);
        return;
    }
    // With no selection, the edit's own document is printed whole.
    m_text->document()->print(&printer);
}

void ShowFendrelMsgBox(ModalRunner& runner, QWidget* parent, const QString& message, QString& title, bool showPrint,
                       bool keepSize)
{
    try {
        // The window lives on the stack, so it is destroyed when the function returns, including
        // after an exception.
        MessageWindow window(runner, parent);
        if (title.isEmpty())
            title = QString::fromLatin1(kProgramTitle);
        // Size and layout come first, then the title and the text; the dialog's result is not
        // used.
        window.applyLayout(sizeMessageWindow(message, showPrint, keepSize));
        window.setWindowTitle(title);
        window.text()->setPlainText(message);
        runner.runDialog(window);
    } catch (const std::bad_alloc& e) {
        showProgramMessage(runner, parent, QStringLiteral("Unexpected error\r\n") + QString::fromLatin1(e.what()));
    } catch (const std::exception& e) {
        showProgramMessage(runner, parent, QStringLiteral("Error trapped\r\n") + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace quorvel
