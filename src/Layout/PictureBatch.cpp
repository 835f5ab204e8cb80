/*
 * Prepares a layout's pictures on the picture pool and hands each result to the frame that loads
 * it on this thread. Add starts one pool task per picture. Take finds the matching entry, drops
 * the entries queued before it and waits for its result. LoadFramePicture uses the batch set by
 * the innermost live scope on this thread, and otherwise loads the picture itself.
 */
#include "Layout/PictureBatch.h"

#include "Core/TempFolders.h"
#include "ImageProcessing/PicturePool.h"
#include "ImageProcessing/PixelConversion.h"
#include "Layout/ImageFrameItem.h"
#include "Platform/SystemRefusal.h"

#include <algorithm>

namespace {

// Per thread, so scopes on one thread leave other threads alone; scopes nest through m_previous.
thread_local CPictureBatch* t_batch = nullptr;

} // namespace

CPictureBatch::CPictureBatch()
{
    // Loading one picture after another, the first read would clear a stop
    // request made before the open; the pool's tasks observe this flag.
    ResetCancel();
    // Made here once rather than by the tasks side by side.
    GetTempImageFolder(true);
}

CPictureBatch::~CPictureBatch()
{
    // Flags the untaken entries so that tasks not yet started return at once, then waits on every
    // future so that no task outlives the batch.
    for (Entry& entry : m_queued)
        entry.dropped->store(true);
    for (std::deque<Entry>* entries : {&m_dropped, &m_queued})
        for (Entry& entry : *entries)
            if (entry.picture.valid())
                entry.picture.wait();
}

void CPictureBatch::Add(const PictureRecipe& recipe, const std::string& path)
{
    // The flag is shared with the task so that it stays alive for as long as either holds it.
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    auto picture = SubmitPictureTask([recipe, path, dropped] {
        if (dropped->load())
            return CPreparedPicture{};
        (void)TakeSystemRefusal(); // another task's, on this pool thread
        CPreparedPicture prepared = PreparePicture(recipe, path);
        // The refusal this preparation raised travels with the result and is noted again on the
        // taking thread only if the load failed.
        prepared.refusal = TakeSystemRefusal();
        return prepared;
    });
    m_queued.push_back(Entry{recipe, path, std::move(dropped), std::move(picture)});
}

std::optional<CPreparedPicture> CPictureBatch::Take(const PictureRecipe& recipe, const std::string& path)
{
    const auto found = std::find_if(m_queued.begin(), m_queued.end(), [&](const Entry& entry) {
        return entry.recipe == recipe && entry.path == path;
    });
    if (found == m_queued.end())
        return std::nullopt;
    // A match at position 2 moves the two entries before it to m_dropped, where the destructor
    // still waits for them.
    for (auto before = found - m_queued.begin(); before > 0; --before) {
        m_queued.front().dropped->store(true);
        m_dropped.push_back(std::move(m_queued.front()));
        m_queued.pop_front();
    }
    Entry entry = std::move(m_queued.front());
    m_queued.pop_front();
    // Blocks until the task has finished.
    CPreparedPicture prepared = entry.picture.get();
    if (prepared.result != ImageLoadOk && !prepared.refusal.Empty())
        NoteSystemRefusal(prepared.refusal.path, prepared.refusal.error);
    return prepared;
}

CPictureBatchScope::CPictureBatchScope(CPictureBatch& batch) : m_previous(t_batch)
{
    t_batch = &batch;
}

CPictureBatchScope::~CPictureBatchScope()
{
    t_batch = m_previous;
}

int LoadFramePicture(CImageFrameItem& frame, const std::string& path)
{
    // Falls back to LoadImage when there is no batch, the path is empty, or nothing is queued for
    // this recipe and path.
    if (t_batch && !path.empty())
        if (std::optional<CPreparedPicture> prepared =
                t_batch->Take(frame.GetPictureRecipe(PictureReading::AsStored), path))
            return frame.TakePreparedPicture(path, std::move(*prepared));
    return frame.LoadImage(path, PictureReading::AsStored);
}
