#include "picture/RecycledPictureMemory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class RecycledPictureMemoryTest : public testing::Test
{
protected:
    void SetUp() override { ReleaseRecycledPictureMemory(); }
    void TearDown() override { ReleaseRecycledPictureMemory(); }
};

TEST_F(RecycledPictureMemoryTest, APictureIsWritable32BitAndFreshMemoryIsNotKept)
{
    Picture picture = NewPictureInRecycledMemory(37, 11);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.size(), QSize(37, 11));
    EXPECT_EQ(picture.bytesPerLine(), 37 * 4);
    picture.fill(0xFF102030u);
    EXPECT_EQ(picture.pixel(36, 10), 0xFF102030u);
    EXPECT_EQ(RecycledPictureBytes(), 0u);
}

TEST_F(RecycledPictureMemoryTest, SidesOutOfRangeGiveNil)
{
    for (const QSize size :
         {QSize(0, 5), QSize(5, 0), QSize(-1, 5), QSize(kMaxPictureSide + 1, 1), QSize(1, kMaxPictureSide + 1)})
        EXPECT_TRUE(NewPictureInRecycledMemory(size.width(), size.height()).isNull())
            << size.width() << " x " << size.height();
}

TEST_F(RecycledPictureMemoryTest, ThePictureOfTheSameByteSizeTakesTheReleasedMemory)
{
    const uchar *address = nullptr;
    {
        const Picture first = NewPictureInRecycledMemory(600, 400);
        address = first.constBits();
    }
    EXPECT_GT(RecycledPictureBytes(), 0u);
    // Another size in pages does not fit it; the same size in the other orientation does.
    const Picture other = NewPictureInRecycledMemory(600, 402);
    EXPECT_NE(other.constBits(), address);
    const Picture turned = NewPictureInRecycledMemory(400, 600);
    EXPECT_EQ(turned.constBits(), address);
    EXPECT_EQ(RecycledPictureBytes(), 0u);
}

TEST_F(RecycledPictureMemoryTest, ACopyKeepsTheMemoryUntilTheLastCopyGoes)
{
    Picture copy;
    {
        const Picture original = NewPictureInRecycledMemory(64, 64);
        copy = original;
    }
    EXPECT_EQ(RecycledPictureBytes(), 0u);
    // Writing to the only holder writes its own memory; nothing is given back while it lives.
    copy.fill(0xFF00FF00u);
    EXPECT_EQ(RecycledPictureBytes(), 0u);
    copy = Picture();
    EXPECT_GT(RecycledPictureBytes(), 0u);
}

TEST_F(RecycledPictureMemoryTest, WhatIsKeptIsBounded)
{
    // Six pictures released at once: the four released last are kept.
    {
        std::vector<Picture> pictures;
        for (int i = 0; i < 6; ++i)
            pictures.push_back(NewPictureInRecycledMemory(1024, 1024));
    }
    EXPECT_EQ(RecycledPictureBytes(), 4u * 1024 * 1024 * 4);

    // Over 1 GB (not touched, so it costs no memory here): given back to the system at once, and the
    // blocks kept before are still there.
    Picture huge = NewPictureInRecycledMemory(20000, 20000);
    ASSERT_FALSE(huge.isNull());
    huge = Picture();
    EXPECT_EQ(RecycledPictureBytes(), 4u * 1024 * 1024 * 4);
}

TEST_F(RecycledPictureMemoryTest, ThreadsMakeAndReleasePicturesAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                Picture picture = NewPictureInRecycledMemory(100 + (i % 3), 100);
                const QRgb colour = qRgb(t, i, 7);
                picture.fill(colour);
                // Memory handed to two pictures at once would show another thread's colour here.
                for (int y = 0; y < picture.height(); y += 33)
                    EXPECT_EQ(reinterpret_cast<const QRgb *>(picture.constScanLine(y))[99], colour);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_LE(RecycledPictureBytes(), 4u * 102 * 100 * 4 + 4 * 4096);
}

} // namespace
