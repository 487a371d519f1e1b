#pragma once
// "About Tidings": the program's name and version, support (a click or double click: a new mail about
// this version, to the office's administrator) and the help page (a click or double click: open it in
// the browser).
#include "common/ui/positioneddialog.h"

#include <functional>

class QLabel;
class QPushButton;
class modTidings;

class frmTidingsAbout : public PositionedDialog
{
    Q_OBJECT
public:
    explicit frmTidingsAbout(modTidings& mod, QWidget* parent = nullptr);

    // The office's support is its administrator, whose address the program does not know: the mail
    // program asks for it.
    static QString supportAddress();
    static QString supportText();
    // The office's help page in the shared folder; where there is none, the installed documentation.
    QString webSiteAddress() const;
    // Where the installed documentation is (tests give their own).
    QString installedDocs = QStringLiteral("/usr/share/doc/tidings");
    // "major.minor.revision" of a version text such as "1.4.2" (missing or unreadable parts are 0).
    static QString versionNumbers(const QString& version);

    // Shows the box modally over owner.
    static void Run(modTidings& mod, QWidget* owner);

    // The version shown; the program's own unless a test gives another before Form_Load.
    QString version;
    // Starting a mail and opening the browser (tests give recording fakes).
    std::function<bool(const QString& address, const QString& subject, const QString& body)> sendMail;
    std::function<bool(QWidget* owner, const QString& address)> openBrowser;

    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void lblEmail_DblClick();
    void lblWebSite_DblClick();

    QLabel* lblProgram = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblEmailSupportCaption = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblWebSite = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void afterShow() override;
    void showEvent(QShowEvent* event) override;
    // Escape, Alt+F4 and the close box: as OK.
    void reject() override;

private:
    modTidings& m;
    // A double click is, after its first click has opened the link, nothing more: the link last opened,
    // when, and the release that ends a double click.
    QObject* m_opened = nullptr;
    qint64 m_openedAt = 0;
    bool m_skipRelease = false;
};
