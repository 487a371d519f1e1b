#pragma once
// One copy of a program per user and computer. The running copy also listens for a later copy, which
// asks it to bring its window up before it ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // program: the program's own key ("tidings", "tidingssch"), so that the programs do not exclude
    // each other.
    SingleInstance(const QString& program, const QString& user, const QString& computer,
                   QObject* parent = nullptr);

    // True when this process now holds the lock; false when another copy runs.
    bool acquire();
    // Asks the running copy to show its window.
    void activateRunningCopy();

signals:
    void activationRequested();

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
