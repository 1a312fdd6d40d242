#pragma once

#include "photos/vlFileNode.h"

#include <QNetworkReply>
#include <QObject>
#include <QString>

// A photo's upload as the photo sees it. The upload layer makes the real job
// and hands it to the photo, which keeps it as its child and forwards the
// upload calls and slots a photo has always offered; the photo itself keeps
// only its file and pictures.
class vlPhotoJob : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual vlFileNode::UploadState state() const = 0;
    virtual void setState(vlFileNode::UploadState state) = 0;
    // The user cancelled: the transfer is dropped, the photo Idle.
    virtual void reset() = 0;
    virtual QString storagePath() const = 0;

    // The upload steps, each allowed in the states the scheduler calls it in.
    virtual void requestPath() = 0;
    virtual void startTransfer() = 0;
    virtual void commit() = 0;

    // The answers a step waits for.
    virtual void pathReplied() = 0;
    virtual void pathFailed(QNetworkReply::NetworkError code) = 0;
    virtual void registrationReplied() = 0;
    virtual void transferDone(bool accepted) = 0;
};
