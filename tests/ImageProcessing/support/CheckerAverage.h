// A picture of single black and white pixels in alternation, and how far a
// picture of it shown smaller is from its average (the grey of 127.5): shown
// smaller, every picture shows that grey within the rounding of a mean, as the
// picture views do, not black and white moire.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

// The checker, top-left pixel black.
inline QImage OnePixelChecker(int width, int height)
{
    QImage checker(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(checker.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return checker;
}

// Shown smaller, within the rounding of an average and what a decode leaves.
constexpr double kCheckerMeanTolerance = 2.0;
constexpr double kCheckerMaxTolerance = 4.0;

// Every colour byte of `area` of `shown` against the checker's average: the
// mean and the largest difference must stay within the tolerances.
inline ::testing::AssertionResult ShowsCheckerAverage(const QImage& shown, const QRect& area)
{
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    if (inside.width() < 4 || inside.height() < 4)
        return ::testing::AssertionFailure()
               << "too little compared: " << inside.width() << " x " << inside.height();
    double sum = 0, largest = 0;
    long count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            for (const int value : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
                const double d = std::abs(value - 127.5);
                sum += d;
                largest = std::max(largest, d);
                ++count;
            }
        }
    const double mean = sum / double(count);
    if (mean <= kCheckerMeanTolerance && largest <= kCheckerMaxTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mean difference " << mean << ", largest " << largest << " over "
                                         << inside.width() << " x " << inside.height() << " pixels";
}
