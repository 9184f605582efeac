#pragma once

#include <QString>

namespace pennaro {

// What the page history needs of the sync client: the two requests whose
// replies come back through DiffWatcher::onGetSectionDiffsReply and
// DiffWatcher::onAddSectionDiffReply on the main thread. The sync client
// implements it; tests record the calls.
class SectionDiffClient
{
public:
    virtual ~SectionDiffClient() = default;

    // Asks for the page's chain of patches.
    virtual void GetSectionDiffs(qint64 sectionId) = 0;
    // Appends a patch (Base64 of its UTF-8 text) after the link whose patch
    // has lastMd5 ("" for the first link).
    virtual void AddSectionDiff(
        qint64 sectionId, const QString &lastMd5, const QString &md5, const QString &diffBase64)
        = 0;
};

} // namespace pennaro
