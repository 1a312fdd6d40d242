// Benchmark of the upload preparation, on 12-megapixel photos made here
// (photo-like content with EXIF, JPEG quality 90), so that it runs anywhere:
//
//   prepare-ratio   vlFileNode::prepareUpload of a photo (read, decode, encode
//                   at quality 80 with the EXIF carried over, write the copy)
//                   against TurboJPEG's tjDecompress2 + tjCompress2 at quality
//                   80 (4:2:0) of the same file, also read from and written to
//                   disk, in the same run; goal <= 1.3
//
//   strip-location-ms-per-photo
//                   the copy of a phone photo of at most 1 MiB that says where it
//                   was taken (GPS in EXIF, place names in XMP and IPTC), with the
//                   place taken out and the picture data copied (read, rewrite the
//                   header segments, write the copy)
//   strip-location-copy-ratio
//                   that against a plain copy of the same file (read, write)
//
// Each photo is measured a few times, alternating which side goes first, and
// the best time of each side counts.

#include "imaging/vlUploadCopy.h"
#include "photos/vlFileNode.h"
#include "support/vlTestGeoTags.h"
#include "support/vlTestJpeg.h"
#include "vlBenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kPhotos = 8;
constexpr int kRounds = 3;

// Ours: returns the copy's path (removed by the caller), empty on failure.
QString prepareOurs(const QString &path)
{
    vlFileNode node;
    node.setFile(QFileInfo(path));
    node.prepareUpload();
    const QString copy = node.absoluteFilePath();
    return copy == path ? QString() : copy;
}

// The reference: the same file read, decoded and encoded by TurboJPEG, written out.
bool prepareTurbo(tjhandle decoder, tjhandle encoder, const QString &path, const QString &out)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (tjDecompressHeader3(decoder, data, (unsigned long)bytes.size(), &w, &h, &subsamp, &colorspace) != 0)
        return false;
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    if (tjDecompress2(decoder, data, (unsigned long)bytes.size(), pixels.data(), w, 0, h, TJPF_BGRX, 0) != 0)
        return false;
    unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    if (tjCompress2(encoder, pixels.data(), w, 0, h, TJPF_BGRX, &jpeg, &jpegSize, TJSAMP_420, 80, 0) != 0)
        return false;
    QFile file(out);
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(reinterpret_cast<const char *>(jpeg), qint64(jpegSize)) == qint64(jpegSize);
    tjFree(jpeg);
    return ok;
}

// Phone photos just under 1 MiB with a place everywhere: the copy without it
// against a plain copy of the file.
bool benchStripLocation(const QTemporaryDir &dir)
{
    constexpr int kPhones = 12;
    const vlTestJpeg::Exif camera {QStringLiteral("Phone"), QStringLiteral("Model 12"),
                                   QStringLiteral("2026:07:14 09:30:00")};
    const QByteArray place = vlTestGeoTags::exifSegment(camera) + vlTestGeoTags::xmpSegment(true)
        + vlTestGeoTags::iptcSegment(true);
    QStringList phones;
    for (int i = 0; i < kPhones; ++i) {
        const QString path = dir.filePath(QStringLiteral("PXL_%1.jpg").arg(i));
        if (!vlTestJpeg::write(path,
                               vlTestJpeg::withSegment(vlTestJpeg::jpeg(1600, 1200, 88, 40 + i), place)))
            return false;
        phones.append(path);
    }
    const QString plainOut = dir.filePath(QStringLiteral("plain-copy.jpg"));
    double ours = 0, reference = 0;
    QElapsedTimer clock;
    for (const QString &phone : std::as_const(phones)) {
        double bestOurs = 1e18, bestRef = 1e18;
        for (int round = 0; round < kRounds; ++round) {
            clock.start();
            const vlUploadCopy::Result copy = vlUploadCopy::make(phone);
            bestOurs = std::min(bestOurs, double(clock.nsecsElapsed()));
            if (copy.outcome != vlUploadCopy::Outcome::Made)
                return false;
            QFile::remove(copy.path);
            QFile::remove(plainOut);
            clock.start();
            if (!QFile::copy(phone, plainOut))
                return false;
            bestRef = std::min(bestRef, double(clock.nsecsElapsed()));
        }
        ours += bestOurs;
        reference += bestRef;
    }
    vlBenchCommon::print("strip-location-ms-per-photo", ours / kPhones / 1e6, 3);
    vlBenchCommon::print("plain-copy-ms-per-photo", reference / kPhones / 1e6, 3);
    vlBenchCommon::print("strip-location-copy-ratio", ours / reference, 3);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    QDir().mkpath(QStringLiteral("TempImages"));
    const QStringList photos = vlBenchCommon::makeCameraPhotos(dir.path(), kPhotos, 2000, 300);

    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    if (!decoder || !encoder)
        return 1;
    const QString turboOut = dir.filePath(QStringLiteral("turbo.jpg"));
    std::vector<double> ours(kPhotos, 1e18), reference(kPhotos, 1e18);
    QElapsedTimer clock;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPhotos; ++i) {
            for (int k = 0; k < 2; ++k) {
                const bool oursNow = (k == 0) == (round % 2 == 0);
                clock.start();
                if (oursNow) {
                    const QString copy = prepareOurs(photos.at(i));
                    const double t = double(clock.nsecsElapsed());
                    if (copy.isEmpty())
                        return 2;
                    ours[size_t(i)] = std::min(ours[size_t(i)], t);
                    QFile::remove(copy);
                } else {
                    if (!prepareTurbo(decoder, encoder, photos.at(i), turboOut))
                        return 3;
                    reference[size_t(i)] = std::min(reference[size_t(i)], double(clock.nsecsElapsed()));
                }
            }
        }
    }
    tjDestroy(decoder);
    tjDestroy(encoder);

    double sumOurs = 0, sumRef = 0;
    for (int i = 0; i < kPhotos; ++i) {
        sumOurs += ours[size_t(i)];
        sumRef += reference[size_t(i)];
    }
    vlBenchCommon::print("prepare-ms-per-photo", sumOurs / kPhotos / 1e6);
    vlBenchCommon::print("turbojpeg-prepare-ms-per-photo", sumRef / kPhotos / 1e6);
    vlBenchCommon::print("prepare-ratio", sumOurs / sumRef, 3);
    if (!benchStripLocation(dir))
        return 4;
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
