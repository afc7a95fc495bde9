#include "toolkit/boxes/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "toolkit/boxes/box_queue.h"
#include "toolkit/boxes/message_box_fit.h"
#include "toolkit/core/application_title.h"
#include "toolkit/core/exception_guard.h"

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::NoButton);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setTextFormat(Qt::PlainText);
    FitMessageBox(box);
    box.exec();
}

void ShowBoxOfKind(BoxKind kind, const QString& text) {
    ShowBox(kind == BoxKind::Notice ? QMessageBox::NoIcon : QMessageBox::Critical, text);
}

}  // namespace

void ShowNotice(const QString& text) {
    ShowInTurn(BoxKind::Notice, text, ShowBoxOfKind);
}

void ShowErrorReport(const QString& message) {
    ShowInTurn(BoxKind::ErrorReport, ErrorReportText(message), ShowBoxOfKind);
}

void ReportErrorsInBoxes() {
    SetExceptionHandler(
        [](const std::string& message) { ShowErrorReport(QString::fromStdString(message)); });
}

QString ErrorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}
