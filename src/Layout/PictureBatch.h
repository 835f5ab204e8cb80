// The pictures a layout being opened loads, prepared side by side on the
// picture pool in their stored order while the page is built on the
// user-interface thread; each frame takes its own in that order once it is
// ready. What opens is what loading one picture after another opens: the
// same frames, working copies and results, and a picture that fails stops
// nothing but its own frame.
#pragma once

#include "Layout/PreparedPicture.h"

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>

class CImageFrameItem;

class CPictureBatch
{
public:
    CPictureBatch();
    // Drops what no frame took: pictures not yet started are never read, and
    // the ones being prepared are waited for.
    ~CPictureBatch();
    CPictureBatch(const CPictureBatch&) = delete;
    CPictureBatch& operator=(const CPictureBatch&) = delete;

    // Queues the next picture a frame of `recipe` will load from `path`.
    void Add(const PictureRecipe& recipe, const std::string& path);
    // The first queued picture of `recipe` and `path`, once prepared; pictures
    // queued before it were not loaded after all and are dropped. None when
    // no such picture is queued.
    std::optional<CPreparedPicture> Take(const PictureRecipe& recipe, const std::string& path);

private:
    struct Entry
    {
        PictureRecipe recipe;
        std::string path;
        std::shared_ptr<std::atomic<bool>> dropped;
        std::future<CPreparedPicture> picture;
    };
    std::deque<Entry> m_queued;
    std::deque<Entry> m_dropped;
};

// Makes `batch` the one this thread's frames take their pictures from while it lives.
class CPictureBatchScope
{
public:
    explicit CPictureBatchScope(CPictureBatch& batch);
    ~CPictureBatchScope();
    CPictureBatchScope(const CPictureBatchScope&) = delete;
    CPictureBatchScope& operator=(const CPictureBatchScope&) = delete;

private:
    CPictureBatch* m_previous;
};

// The frame's LoadImage of `path`, a picture the layout holds and so read as
// stored, taken from this thread's batch when the batch prepared it.
int LoadFramePicture(CImageFrameItem& frame, const std::string& path);
