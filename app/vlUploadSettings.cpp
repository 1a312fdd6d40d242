/*
 * Reads and writes the upload section's shareLocation flag, opening system.ini afresh through
 * vlIniParser on each call, so no value is kept between calls.
 */
#include "app/vlUploadSettings.h"

#include "app/vlIniParser.h"

namespace {

const QString k_section = QStringLiteral("upload");

} // namespace

bool vlUploadSettings::shareLocation()
{
    return vlIniParser(vlIniParser::systemIniPath())
        .readBool(k_section, QStringLiteral("shareLocation"), false);
}

bool vlUploadSettings::setShareLocation(bool share)
{
    return vlIniParser(vlIniParser::systemIniPath())
        .writeBool(k_section, QStringLiteral("shareLocation"), share);
}
