#include "ui/toolkit/DuiImageLoad.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/centres/ColorCenter.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/CrtFile.h"
#include "platform/file/Path.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiResourceTable.h"

namespace {

constexpr Gdiplus::ARGB kOpaqueBlack = 0xFF000000;

// The light theme takes its images from a second skins folder.
CString ThemedPath(const CString& path) {
    CString themed = path;
    GetColorCenter().ApplyThemeToPath(themed);
    return themed;
}

// The whole file, if it is a regular file within the bound of files read.
platform::FileReadResult ReadWholeFile(const CString& path, std::vector<BYTE>& bytes,
                                       platform::FileIdentity* identity = nullptr) {
    return platform::ReadBoundedFile(path, platform::kMaxReadFileBytes, bytes, identity);
}

// A stream over a copy of the bytes; the caller's hold on it is released
// when the holder goes (the image keeps what it decoded).
struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
using StreamHolder = std::unique_ptr<IStream, StreamRelease>;

StreamHolder MakeStream(const BYTE* data, UINT length) {
    if (!data) {
        return StreamHolder();
    }
    return StreamHolder(SHCreateMemStream(data, length));
}

// Keeps the image when it decoded; an empty image is deleted.
template <typename Picture>
std::unique_ptr<Picture> Decoded(std::unique_ptr<Picture> picture) {
    if (!picture || picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0) {
        return nullptr;
    }
    return picture;
}

std::unique_ptr<Gdiplus::Image> ImageFromBytes(const BYTE* data, UINT length,
                                               BOOL useEmbeddedColorManagement) {
    StreamHolder stream = MakeStream(data, length);
    if (!stream) {
        return nullptr;
    }
    return Decoded(std::make_unique<Gdiplus::Image>(stream.get(), useEmbeddedColorManagement));
}

std::unique_ptr<Gdiplus::Bitmap> BitmapFromBytes(const BYTE* data, UINT length) {
    StreamHolder stream = MakeStream(data, length);
    if (!stream) {
        return nullptr;
    }
    return Decoded(std::make_unique<Gdiplus::Bitmap>(stream.get()));
}

BOOL HandOutImage(std::unique_ptr<Gdiplus::Image> loaded, Gdiplus::Image*& image) {
    image = loaded.release();
    return image ? TRUE : FALSE;
}

// Converts over opaque black and attaches the result to the CBitmap.
BOOL AttachConverted(const std::unique_ptr<Gdiplus::Bitmap>& picture, CBitmap& bitmap, SIZE& size) {
    if (!picture) {
        return FALSE;
    }
    HBITMAP converted = nullptr;
    if (picture->GetHBITMAP(Gdiplus::Color(kOpaqueBlack), &converted) != Gdiplus::Ok || !converted) {
        return FALSE;
    }
    bitmap.Detach();
    bitmap.Attach(converted);
    BITMAP record;
    bitmap.GetBitmap(&record);
    size.cx = record.bmWidth;
    size.cy = record.bmHeight;
    return TRUE;
}

BOOL IconFromBitmap(const std::unique_ptr<Gdiplus::Bitmap>& picture, HICON& icon) {
    icon = nullptr;
    if (!picture || picture->GetHICON(&icon) != Gdiplus::Ok) {
        icon = nullptr;
        return FALSE;
    }
    return icon ? TRUE : FALSE;
}

}  // namespace

namespace {

// A decoded picture and the images its users hold: the first decodes the
// bytes; every later one shares its pixels (which answer to the budget of
// decoded pixels as one picture) and keeps it alive.
class SharedPicture final : public Gdiplus::Image {
public:
    SharedPicture(const BYTE* data, UINT length) { LoadBytes(data, length); }
    explicit SharedPicture(std::shared_ptr<const SharedPicture> decoded) : m_decoded(std::move(decoded)) {
        ShareFramesOf(*m_decoded);
    }

private:
    std::shared_ptr<const SharedPicture> m_decoded;
};

struct SharedKey {
    std::wstring source;
    std::size_t length = 0;
    std::size_t hash = 0;
    bool operator==(const SharedKey& other) const = default;
};

struct SharedKeyHash {
    std::size_t operator()(const SharedKey& key) const {
        return key.hash ^ (key.length * 0x9E3779B97F4A7C15u);
    }
};

// The version of a file last read for a source, and the key its bytes gave:
// a later user finds the picture by the file's identity without reading it.
// A version whose bytes did not decode is remembered as well, so that no
// later user reads and hashes it again.
struct FileSighting {
    platform::FileIdentity identity;
    SharedKey key;
    bool failed = false;
};

// The pictures that users still hold. Entries whose picture went are swept
// out whenever the table has doubled since the last sweep.
struct SharedPictures {
    std::mutex lock;
    std::unordered_map<SharedKey, std::weak_ptr<const SharedPicture>, SharedKeyHash> entries;
    std::unordered_map<std::wstring, FileSighting> sightings;  // by source
    std::size_t sweepAt = 64;
    std::atomic<long long> decodes{0};
    std::atomic<long long> fileReads{0};
};

SharedPictures& Pictures() {
    static SharedPictures pictures;
    return pictures;
}

std::shared_ptr<const SharedPicture> FindPicture(SharedPictures& pictures, const SharedKey& key) {
    const std::lock_guard<std::mutex> hold(pictures.lock);
    const auto found = pictures.entries.find(key);
    return found != pictures.entries.end() ? found->second.lock() : nullptr;
}

// Keeps the picture for later users, or answers the one another thread
// kept meanwhile.
std::shared_ptr<const SharedPicture> KeepPicture(SharedPictures& pictures, const SharedKey& key,
                                                 std::shared_ptr<const SharedPicture> decoded) {
    const std::lock_guard<std::mutex> hold(pictures.lock);
    std::weak_ptr<const SharedPicture>& entry = pictures.entries[key];
    if (auto kept = entry.lock()) {
        return kept;
    }
    entry = decoded;
    if (pictures.entries.size() >= pictures.sweepAt) {
        std::erase_if(pictures.entries, [](const auto& item) { return item.second.expired(); });
        std::erase_if(pictures.sightings, [&pictures](const auto& item) {
            return !item.second.failed && !pictures.entries.contains(item.second.key);
        });
        pictures.sweepAt = std::max<std::size_t>(64, pictures.entries.size() * 2);
    }
    return decoded;
}

SharedKey KeyOf(const CString& source, const BYTE* data, UINT length) {
    SharedKey key;
    key.source = std::wstring(source.GetString());
    key.length = length;
    key.hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), length));
    return key;
}

// A new image of the picture under the key, decoding the bytes when no user
// holds it; the key of what was decoded is handed back.
BOOL LoadSharedByKey(const SharedKey& key, const BYTE* data, UINT length, Gdiplus::Image*& image) {
    SharedPictures& pictures = Pictures();
    std::shared_ptr<const SharedPicture> decoded = FindPicture(pictures, key);
    if (!decoded) {
        auto fresh = std::make_shared<const SharedPicture>(data, length);
        pictures.decodes.fetch_add(1, std::memory_order_relaxed);
        if (fresh->GetLastStatus() != Gdiplus::Ok || fresh->GetWidth() == 0) {
            return FALSE;
        }
        decoded = KeepPicture(pictures, key, std::move(fresh));
    }
    image = new SharedPicture(std::move(decoded));
    return TRUE;
}

// What its source last gave, when the file is still that version: the
// picture, or that the bytes did not decode.
struct Sighted {
    std::shared_ptr<const SharedPicture> picture;
    bool failed = false;
};

Sighted FindSighted(SharedPictures& pictures, const std::wstring& source,
                    const platform::FileIdentity& identity) {
    SharedKey key;
    {
        const std::lock_guard<std::mutex> hold(pictures.lock);
        const auto found = pictures.sightings.find(source);
        if (found == pictures.sightings.end() || !(found->second.identity == identity)) {
            return Sighted{};
        }
        if (found->second.failed) {
            return Sighted{nullptr, true};
        }
        key = found->second.key;
    }
    return Sighted{FindPicture(pictures, key), false};
}

void RecordSighting(SharedPictures& pictures, const std::wstring& source, const FileSighting& sighting) {
    const std::lock_guard<std::mutex> hold(pictures.lock);
    pictures.sightings[source] = sighting;
}

}  // namespace

BOOL LoadSharedImage(const CString& source, const BYTE* data, UINT length, Gdiplus::Image*& image) {
    image = nullptr;
    if (!data) {
        return FALSE;
    }
    return LoadSharedByKey(KeyOf(source, data, length), data, length, image);
}

BOOL LoadSharedImageFromFile(const CString& path, Gdiplus::Image*& image, platform::FileReadResult* result,
                             const platform::JudgedPath* judged) {
    const CString themed = ThemedPath(path);
    return LoadSharedImageFromNamedFile(themed, image, result, themed == path ? judged : nullptr);
}

BOOL LoadSharedImageFromNamedFile(const CString& path, Gdiplus::Image*& image,
                                  platform::FileReadResult* result, const platform::JudgedPath* judged) {
    image = nullptr;
    platform::FileReadResult ignored = platform::FileReadResult::Read;
    platform::FileReadResult& read = result ? *result : ignored;
    const CString source = L"file:" + path;
    const std::wstring sourceText(source.GetString());
    SharedPictures& pictures = Pictures();
    // Known by where it is, its size and its times: no read, no hash.
    std::string lookedUp;
    platform::FileIdentity seen;
    if (judged != nullptr && judged->known) {
        read = judged->judged;
        seen = judged->identity;
    } else {
        lookedUp = platform::ResolvePath(path);
        read = platform::StatBoundedFile(lookedUp, platform::kMaxReadFileBytes, seen);
    }
    const std::string& resolved = judged != nullptr && judged->known ? judged->resolved : lookedUp;
    if (read != platform::FileReadResult::Read) {
        return FALSE;
    }
    Sighted sighted = FindSighted(pictures, sourceText, seen);
    if (sighted.failed) {
        return FALSE;
    }
    if (sighted.picture) {
        image = new SharedPicture(std::move(sighted.picture));
        return TRUE;
    }
    std::vector<BYTE> bytes;
    platform::FileIdentity identity;
    bool settled = false;
    read = ReadJudgedFileVersion(resolved, bytes, identity, settled);
    if (read != platform::FileReadResult::Read) {
        return FALSE;
    }
    const UINT length = static_cast<UINT>(bytes.size());
    const SharedKey key = KeyOf(source, bytes.data(), length);
    const BOOL decoded = LoadSharedByKey(key, bytes.data(), length, image);
    if (settled) {
        RecordSighting(pictures, sourceText, FileSighting{identity, key, !decoded});
    }
    return decoded;
}

namespace {

// ReadFileVersion's read, by the Windows path or by the resolved path the
// caller has just judged.
template <typename Read>
platform::FileReadResult ReadVersionWith(const Read& readWhole, platform::FileIdentity& identity,
                                         bool& settled) {
    settled = false;
    const std::int64_t readAt = platform::FileStampClockNs();
    const platform::FileReadResult read = readWhole();
    if (read != platform::FileReadResult::Read) {
        return read;
    }
    Pictures().fileReads.fetch_add(1, std::memory_order_relaxed);
    settled = platform::IsSettledVersion(identity, readAt);
    return read;
}

}  // namespace

platform::FileReadResult ReadFileVersion(const CString& path, std::vector<BYTE>& bytes,
                                         platform::FileIdentity& identity, bool& settled) {
    return ReadVersionWith([&] { return ReadWholeFile(path, bytes, &identity); }, identity, settled);
}

platform::FileReadResult ReadJudgedFileVersion(const std::string& resolved, std::vector<BYTE>& bytes,
                                               platform::FileIdentity& identity, bool& settled) {
    return ReadVersionWith(
        [&] { return platform::ReadJudgedFile(resolved, platform::kMaxReadFileBytes, bytes, &identity); },
        identity, settled);
}

BOOL LoadSharedPackageImage(const CString& member, std::uint64_t package, const BYTE* data, UINT length,
                            Gdiplus::Image*& image) {
    image = nullptr;
    if (!data) {
        return FALSE;
    }
    const CString source = L"zip:" + member;
    const std::wstring sourceText(source.GetString());
    // The package's bytes stay as they are while it is open.
    platform::FileIdentity identity;
    identity.inode = static_cast<ino_t>(package);
    identity.size = length;
    SharedPictures& pictures = Pictures();
    if (package != 0) {
        Sighted sighted = FindSighted(pictures, sourceText, identity);
        if (sighted.failed) {
            return FALSE;
        }
        if (sighted.picture) {
            image = new SharedPicture(std::move(sighted.picture));
            return TRUE;
        }
    }
    const SharedKey key = KeyOf(source, data, length);
    const BOOL decoded = LoadSharedByKey(key, data, length, image);
    if (package != 0) {
        RecordSighting(pictures, sourceText, FileSighting{identity, key, !decoded});
    }
    return decoded;
}

long long SharedImageFileReadCount() {
    return Pictures().fileReads.load(std::memory_order_relaxed);
}

long long SharedImageDecodeCount() {
    return Pictures().decodes.load(std::memory_order_relaxed);
}

BOOL LoadImageFromFile(const CString& path, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image) {
    image = nullptr;
    std::vector<BYTE> bytes;
    if (ReadWholeFile(ThemedPath(path), bytes) != platform::FileReadResult::Read) {
        return FALSE;
    }
    return HandOutImage(
        ImageFromBytes(bytes.data(), static_cast<UINT>(bytes.size()), useEmbeddedColorManagement), image);
}

BOOL LoadImageFromMemory(const BYTE* data, UINT length, BOOL useEmbeddedColorManagement,
                         Gdiplus::Image*& image) {
    image = nullptr;
    return HandOutImage(ImageFromBytes(data, length, useEmbeddedColorManagement), image);
}

BOOL LoadImageFromResource(UINT resourceId, const CString& resourceType, BOOL, Gdiplus::Image*& image) {
    image = nullptr;
    // Every control naming the resource shares one decoded picture, found
    // by its file's identity as a picture file is.
    const CString path = FindProgramResource(resourceType, resourceId);
    if (path.IsEmpty()) {
        return FALSE;
    }
    static_assert(kMaxProgramResourceBytes == platform::kMaxReadFileBytes);
    return LoadSharedImageFromNamedFile(path, image);
}

BOOL LoadBitmapFromFile(const CString& path, CBitmap& bitmap, SIZE& size) {
    return AttachConverted(Decoded(std::make_unique<Gdiplus::Bitmap>(path.GetString())), bitmap, size);
}

BOOL LoadBitmapFromMemory(const BYTE* data, UINT length, CBitmap& bitmap, SIZE& size) {
    return AttachConverted(BitmapFromBytes(data, length), bitmap, size);
}

BOOL LoadBitmapFromResource(UINT resourceId, const CString& resourceType, CBitmap& bitmap, SIZE& size) {
    std::vector<BYTE> bytes;
    if (!ReadProgramResource(resourceType, resourceId, bytes)) {
        return FALSE;
    }
    return AttachConverted(BitmapFromBytes(bytes.data(), static_cast<UINT>(bytes.size())), bitmap, size);
}

BOOL LoadIconFromFile(const CString& path, HICON& icon) {
    icon = nullptr;
    std::vector<BYTE> bytes;
    if (ReadWholeFile(path, bytes) != platform::FileReadResult::Read) {
        return FALSE;
    }
    return IconFromBitmap(BitmapFromBytes(bytes.data(), static_cast<UINT>(bytes.size())), icon);
}

BOOL LoadIconFromMemory(const BYTE* data, UINT length, HICON& icon) {
    return IconFromBitmap(BitmapFromBytes(data, length), icon);
}

BOOL LoadIconResource(UINT iconId, HICON& icon) {
    icon = nullptr;
    std::vector<BYTE> bytes;
    if (!ReadProgramResource(L"ICON", iconId, bytes)) {
        return FALSE;
    }
    return IconFromBitmap(BitmapFromBytes(bytes.data(), static_cast<UINT>(bytes.size())), icon);
}

namespace {

// One image of a cursor file: its place in the file, its hot spot and its
// size (0 stands for 256).
struct CursorEntry {
    std::size_t offset = 0;
    std::size_t length = 0;
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
};

std::uint16_t ReadWord(const std::vector<BYTE>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t ReadLong(const std::vector<BYTE>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(ReadWord(bytes, at)) |
           (static_cast<std::uint32_t>(ReadWord(bytes, at + 2)) << 16);
}

// The entry nearest to the asked size; false for anything but a whole cursor
// directory.
bool PickCursorEntry(const std::vector<BYTE>& bytes, int width, int height, CursorEntry& picked) {
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kEntry = 16;
    if (bytes.size() < kHeader || ReadWord(bytes, 0) != 0 || ReadWord(bytes, 2) != 2) {
        return false;
    }
    const std::size_t count = ReadWord(bytes, 4);
    if (count == 0 || bytes.size() < kHeader + count * kEntry) {
        return false;
    }
    bool found = false;
    long best = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kEntry;
        CursorEntry entry;
        entry.width = bytes[at] == 0 ? 256 : bytes[at];
        entry.height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
        entry.hotX = ReadWord(bytes, at + 4);
        entry.hotY = ReadWord(bytes, at + 6);
        entry.length = ReadLong(bytes, at + 8);
        entry.offset = ReadLong(bytes, at + 12);
        if (entry.offset > bytes.size() || entry.length > bytes.size() - entry.offset || entry.length == 0) {
            continue;
        }
        const long distance = std::labs(static_cast<long>(entry.width) - width) +
                              std::labs(static_cast<long>(entry.height) - height);
        if (!found || distance < best) {
            picked = entry;
            best = distance;
            found = true;
        }
    }
    return found;
}

}  // namespace

BOOL LoadCursorResource(UINT cursorId, int width, int height, HCURSOR& cursor) {
    cursor = nullptr;
    std::vector<BYTE> bytes;
    CursorEntry entry;
    if (!ReadProgramResource(L"CURSOR", cursorId, bytes) || !PickCursorEntry(bytes, width, height, entry)) {
        return FALSE;
    }
    HICON picture = nullptr;
    if (!IconFromBitmap(BitmapFromBytes(bytes.data() + entry.offset, static_cast<UINT>(entry.length)),
                        picture)) {
        return FALSE;
    }
    const platform::gdi::GdiIcon* icon = platform::gdi::IconFromHandle(picture);
    // The hot spot is given for the entry's own size; the picture keeps it.
    if (icon != nullptr) {
        const int hotX = icon->Width() == entry.width ? entry.hotX : entry.hotX * icon->Width() / entry.width;
        const int hotY =
            icon->Height() == entry.height ? entry.hotY : entry.hotY * icon->Height() / entry.height;
        cursor = platform::gdi::CreateCursorFromPixels(icon->Width(), icon->Height(), icon->Pixels().data(),
                                                       hotX, hotY);
    }
    DestroyIcon(picture);
    return cursor ? TRUE : FALSE;
}
