#pragma once

// Why a photo's upload failed, as far as the client can tell. The failure
// dialog groups photos by it and the error log names it per photo.
enum class vlFailureCause {
    None, // not sent: left out, or the run could not send it
    PathRefused, // the site gave no storage path
    StorageSignature, // the storage service refused the signature or the date (401)
    StorageChecksum, // the storage service refused the checksum (400)
    StorageRefused, // the storage service refused the file for another reason
    NoAnswer, // no answer within the time-out, or the connection broke
    RegistrationRefused, // the site refused the registration
    FileUnreadable, // the file vanished or could not be read
    RegistrationUnknown, // no answer came, and the album's count cannot tell whether the site took it
    ProxyRefused, // the proxy wanted a password and refused the one given (or none was given)
};
