#pragma once

#include <QRectF>

class QPainter;

// Pictures of the computer's parts for the information panel and the results
// page. Highlighted pictures glow and carry brighter accents.
class DeviceIcons
{
public:
    enum class Device { Computer, Processor, Memory, VideoAdapter, Disk };

    static void Draw(QPainter& painter, const QRectF& rect, Device device, bool highlighted);

private:
    static void Computer(QPainter& painter, const QRectF& r, bool hi);
    static void Processor(QPainter& painter, const QRectF& r, bool hi);
    static void Memory(QPainter& painter, const QRectF& r, bool hi);
    static void VideoAdapter(QPainter& painter, const QRectF& r, bool hi);
    static void Disk(QPainter& painter, const QRectF& r, bool hi);
};
