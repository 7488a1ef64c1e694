#pragma once
// Loaders that turn an image file, a built-in resource of the program or a
// memory buffer into a GDI+ image, a GDI bitmap or an icon. Every loader
// answers whether it produced something; on failure the output is null (or
// the CBitmap is left as it was). A picture whose bytes cannot be decoded
// counts as a failure. What a loader hands out belongs to the caller: the
// Image (delete it), the HBITMAP (attached to the caller's CBitmap), the
// HICON (DestroyIcon). UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/file/BoundedFile.h"
#include "platform/gdi/WinGdi.h"
#include "platform/string/String.h"

class CBitmap;
namespace Gdiplus {
class Image;
}

// ---- GDI+ images ------------------------------------------------------------
// The path goes through the colour centre's theme first (the light theme reads
// "skins_Light\" for "skins\"); the file is read whole when it is a regular
// file within the bound of files read.
BOOL LoadImageFromFile(const CString& path, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image);
// The image is decoded from a copy of the bytes.
BOOL LoadImageFromMemory(const BYTE* data, UINT length, BOOL useEmbeddedColorManagement,
                         Gdiplus::Image*& image);
// A built-in resource of the program by number and type ("PNG", "BMP"),
// shared as the pictures below are.
BOOL LoadImageFromResource(UINT resourceId, const CString& resourceType, BOOL useEmbeddedColorManagement,
                           Gdiplus::Image*& image);

// ---- Shared pictures ------------------------------------------------------------
// A picture that several users load is decoded once: each user gets an image
// of its own (deleted as any other) over the same decoded pixels, which go
// when the last of those images does. Pictures are told apart by where they
// come from (the source names the file after the theme chose its folder, or
// the package member) and by their bytes, so a file that changed, another
// skin and the light theme each decode anew. Loaded images are only read:
// a user that means to change its pixels works on a Clone(), which copies.
BOOL LoadSharedImage(const CString& source, const BYTE* data, UINT length, Gdiplus::Image*& image);
// The file through the theme (as LoadImageFromFile), shared as above. A file
// whose picture is held, and which kept its place, size and times since it
// was read (and was settled then, platform::IsSettledVersion), is not read
// again; nor is
// such a file whose bytes did not decode. result, when given, receives how
// reading the file went. judged, when given and known, is what a look just
// made at the path told (the theme's path when the theme keeps the path):
// the file is not looked up by name again.
BOOL LoadSharedImageFromFile(const CString& path, Gdiplus::Image*& image,
                             platform::FileReadResult* result = nullptr,
                             const platform::JudgedPath* judged = nullptr);
// The same for the file the path names, whatever the theme.
BOOL LoadSharedImageFromNamedFile(const CString& path, Gdiplus::Image*& image,
                                  platform::FileReadResult* result = nullptr,
                                  const platform::JudgedPath* judged = nullptr);
// A member of the open package (its generation tells the opening apart),
// shared as above: a member already decoded for this opening is found by its
// name and length without hashing its bytes again.
BOOL LoadSharedPackageImage(const CString& member, std::uint64_t package, const BYTE* data, UINT length,
                            Gdiplus::Image*& image);
// A file read whole (no theme applied) for a result shared by every user
// that names it, with its identity; settled tells whether that identity
// alone will tell this version from a later one (a file changed within
// the tick of the clock that stamps files, or within one step of its file
// system's stamps, may change again unseen: platform::IsSettledVersion),
// that is whether the result may be found by it later.
platform::FileReadResult ReadFileVersion(const CString& path, std::vector<BYTE>& bytes,
                                         platform::FileIdentity& identity, bool& settled);
// The same for a resolved path platform::StatBoundedFile has just judged:
// neither resolved nor judged by name again.
platform::FileReadResult ReadJudgedFileVersion(const std::string& resolved, std::vector<BYTE>& bytes,
                                               platform::FileIdentity& identity, bool& settled);
// How many shared pictures have been decoded since the program started.
long long SharedImageDecodeCount();
// How many times the shared loaders (LoadSharedImageFromFile,
// ReadFileVersion) read a file since the program started.
long long SharedImageFileReadCount();

// ---- GDI bitmaps --------------------------------------------------------------
// The picture laid over opaque black as a new HBITMAP, attached to the CBitmap
// after its previous handle was detached (not deleted: its owner may still use
// it); size receives the bitmap's width and height.
BOOL LoadBitmapFromFile(const CString& path, CBitmap& bitmap, SIZE& size);
BOOL LoadBitmapFromMemory(const BYTE* data, UINT length, CBitmap& bitmap, SIZE& size);
BOOL LoadBitmapFromResource(UINT resourceId, const CString& resourceType, CBitmap& bitmap, SIZE& size);

// ---- Icons --------------------------------------------------------------------
// The file's own icon: an icon file, or any picture the image decoder reads
// (there is no shell association of documents with programs here).
BOOL LoadIconFromFile(const CString& path, HICON& icon);
// An icon made from image bytes (ICO, PNG, BMP, ...).
BOOL LoadIconFromMemory(const BYTE* data, UINT length, HICON& icon);
// A built-in icon of the program by number (resource type "ICON").
BOOL LoadIconResource(UINT iconId, HICON& icon);

// ---- Cursors --------------------------------------------------------------------
// A built-in cursor of the program by number (resource type "CURSOR"): a
// cursor file (an icon directory of type 2 whose entries carry the hot spot)
// whose images are PNG or any picture the decoder reads; the entry nearest
// to the asked size is taken as drawn. Released with DestroyCursor.
BOOL LoadCursorResource(UINT cursorId, int width, int height, HCURSOR& cursor);
