#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every vlMessageBox that comes up while it lives with OK and keeps its texts.
class vlMessageBoxAnswerer : public QObject
{
    Q_OBJECT
public:
    vlMessageBoxAnswerer();

    QStringList texts;

private:
    QTimer timer;
};
