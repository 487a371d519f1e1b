#pragma once
// "About Tidings": the program's name and version, the support address (double click: a new mail to
// support) and the web site (double click: open it in the browser).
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

    static QString supportAddress();
    static QString webSiteAddress();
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
    // Escape, Alt+F4 and the close box: as OK.
    void reject() override;

private:
    modTidings& m;
};
