// The metafile paint device painted on directly: the object table as a
// player keeps it (every selected object alive, new objects in the
// lowest free slot, the saved states holding no object deleted later),
// clipping, texts and pictures, in both formats.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plotfile/metafile_device.h"
#include "tests/plotfile/metafile_test_support.h"

namespace {

using namespace metafile_test;

// What a player of the records sees: objects made, selected, deleted,
// and the selections of every saved state.
struct object_table {
    // Handles made and not yet deleted. An EMF record names its own handle, while the WMF walk
    // derives the slot from this set.
    std::set<uint32_t> live;
    // One selection per kind, so selecting a new pen replaces the old pen and leaves the brush and
    // font as they were.
    std::map<int, uint32_t> selected;  // kind -> handle
    std::vector<std::map<int, uint32_t>> saved;
    std::map<uint32_t, int> kind_of;
    size_t largest = 0;
    // Broken rules are gathered here instead of asserted, so a walk runs to its end and the test
    // reports the first fault.
    std::vector<std::string> faults;

    void create(uint32_t handle, int kind)
    {
        if (live.count(handle)) faults.push_back("slot " + std::to_string(handle) + " made twice");
        live.insert(handle);
        // Overwritten when a freed slot is used again, perhaps for another kind; a later select
        // files the handle under its new kind.
        kind_of[handle] = kind;
        // The table size needed, not a count of objects: handle 5 needs 6 slots even if the lower
        // ones are free.
        largest = std::max<size_t>(largest, handle + 1);
    }
    void select(uint32_t handle, bool stock)
    {
        // Stock objects belong to the player, so they have no entry in the table to check or to
        // record.
        if (stock) return;
        if (!live.count(handle)) faults.push_back("selected a dead object " + std::to_string(handle));
        selected[kind_of[handle]] = handle;
    }
    void remove(uint32_t handle)
    {
        if (!live.erase(handle)) faults.push_back("deleted a dead object");
        // An object must be deselected before it is deleted, whichever kind it was selected as.
        for (auto& [kind, h] : selected)
            if (h == handle) faults.push_back("deleted a selected object");
    }
    void save() { saved.push_back(selected); }
    void restore()
    {
        if (saved.empty()) {
            faults.push_back("restore without save");
            return;
        }
        selected = saved.back();
        saved.pop_back();
        // A saved state brings its old handles back, so an object deleted between save and restore
        // shows up here.
        for (const auto& [kind, h] : selected)
            if (!live.count(h)) faults.push_back("a restore selected a deleted object");
    }
};

struct emf_walk {
    object_table objects;
    std::map<uint32_t, int> counts;  // record type -> how many
    // Byte offsets of the records of one type, in file order; empty if there are none.
    std::vector<size_t> offsets_of(uint32_t type) const
    {
        std::vector<size_t> out;
        for (const auto& [at, t] : order)
            if (t == type) out.push_back(at);
        return out;
    }
    std::vector<std::pair<size_t, uint32_t>> order;
};

emf_walk walk_emf(const std::string& b)
{
    emf_walk w;
    // Each record starts with its type and its size in bytes, 4 bytes each, so a tail shorter than
    // 8 bytes ends the walk.
    for (size_t at = 0; at + 8 <= b.size();) {
        const uint32_t type = u32_at(b, at), size = u32_at(b, at + 4);
        ++w.counts[type];
        w.order.push_back({at, type});
        switch (type) {
        case 38: w.objects.create(u32_at(b, at + 8), 1); break;  // pen
        case 39: w.objects.create(u32_at(b, at + 8), 2); break;  // brush
        case 82: w.objects.create(u32_at(b, at + 8), 3); break;  // font
        case 37: {
            const uint32_t h = u32_at(b, at + 8);
            w.objects.select(h, (h & 0x80000000u) != 0);
            // A stock handle was never made in the file, so its kind is not known here; the
            // selections of all kinds are dropped.
            if (h & 0x80000000u) w.objects.selected.clear();
            break;
        }
        case 40: w.objects.remove(u32_at(b, at + 8)); break;
        case 33: w.objects.save(); break;
        case 34: w.objects.restore(); break;
        default: break;
        }
        // A size below the 8 header bytes cannot be a record, and a size of 0 would keep the loop
        // at the same offset forever.
        if (size < 8) break;
        at += size;
    }
    return w;
}

struct wmf_walk {
    object_table objects;
    std::map<uint16_t, int> counts;
    std::vector<std::pair<size_t, uint16_t>> order;
};

// A WMF player gives each new object the lowest free slot.
wmf_walk walk_wmf(const std::string& b)
{
    wmf_walk w;
    // Creation records carry no slot number, so it is worked out from what is live at that moment:
    // with 0 and 2 live, the next object gets 1.
    auto lowest_free = [&] {
        uint32_t slot = 0;
        while (w.objects.live.count(slot)) ++slot;
        return slot;
    };
    // The records begin after a 22-byte leading header and the 18-byte metafile header.
    for (size_t at = 40; at + 6 <= b.size();) {
        const uint32_t words = u32_at(b, at);
        const uint16_t f = u16_at(b, at + 4);
        ++w.counts[f];
        w.order.push_back({at, f});
        switch (f) {
        case 0x02FA: w.objects.create(lowest_free(), 1); break;
        case 0x02FC: w.objects.create(lowest_free(), 2); break;
        case 0x02FB: w.objects.create(lowest_free(), 3); break;
        // WMF handles are plain table slots with no stock flag, so every selection is checked
        // against the live set.
        case 0x012D: w.objects.select(u16_at(b, at + 6), false); break;
        case 0x01F0: w.objects.remove(u16_at(b, at + 6)); break;
        case 0x001E: w.objects.save(); break;
        case 0x0127: w.objects.restore(); break;
        default: break;
        }
        // Sizes count 16-bit words and the size and function fields already take 3; stopping below
        // that also prevents an endless loop on 0.
        if (words < 3) break;
        at += 2 * size_t{words};
    }
    return w;
}

// Pens and brushes that change back and forth, a clip that comes and
// goes, a rotated text and a picture.
void paint_scene(QPaintDevice& device)
{
    QPainter p(&device);
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::blue);
    p.drawRect(10, 10, 50, 30);
    p.setPen(QPen(Qt::green, 1, Qt::DashLine));
    p.drawLine(0, 0, 100, 80);
    p.setPen(QPen(Qt::red, 2));
    p.drawPolygon(QPolygon({QPoint(5, 5), QPoint(40, 5), QPoint(20, 30)}));
    // The clip and the black pen live only between save and restore; afterwards the red pen is
    // current again, which tests the selections held by the saved state.
    p.save();
    p.setClipRect(20, 20, 40, 30);
    p.drawEllipse(QRect(15, 15, 30, 20));
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(0, 40, 100, 40);
    p.restore();
    p.setPen(Qt::black);
    QFont font("Liberation Sans");
    font.setPixelSize(12);
    p.setFont(font);
    // The text is drawn at the origin, so the translation alone places it at 50, 60, and the turn
    // of -90 runs counterclockwise.
    p.translate(50, 60);
    p.rotate(-90);
    p.drawText(QPointF(0, 0), QString::fromUtf8("Äb"));
    p.resetTransform();
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // One odd pixel in a corner tells the row order, and red against blue tells the channel order.
    picture.setPixelColor(0, 1, Qt::blue);  // bottom-left
    p.drawImage(QRect(70, 10, 8, 4), picture);
}

TEST(metafile_device, emf_object_table_clip_text_and_picture)
{
    metafile_device device(metafile_kind::emf, 100, 80);
    EXPECT_EQ(device.width(), 100);
    EXPECT_EQ(device.logicalDpiX(), 96);
    paint_scene(device);
    const std::string b = device.bytes();
    const emf_walk w = walk_emf(b);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(w.objects.faults.empty()) << w.objects.faults.front();
    EXPECT_TRUE(w.objects.saved.empty()) << "every saved state is restored";
    EXPECT_LE(w.objects.largest, u16_at(b, 56));  // nHandles
    EXPECT_EQ(w.counts.at(30), 1);                // the clip rectangle
    EXPECT_EQ(w.counts.at(33), 1);
    EXPECT_EQ(w.counts.at(34), 1);
    EXPECT_EQ(w.counts.at(42), 1);  // the ellipse
    // Pens: red 2, green dashed, red again, black 3, black for the text.
    EXPECT_GE(w.counts.at(38), 4);

    const std::vector<size_t> clips = w.offsets_of(30);
    // The corners follow from the clip of 40 x 30 at 20, 20: right is 20 + 40 = 60 and bottom is
    // 20 + 30 = 50.
    EXPECT_EQ(i32_at(b, clips[0] + 8), 20);
    EXPECT_EQ(i32_at(b, clips[0] + 12), 20);
    EXPECT_EQ(i32_at(b, clips[0] + 16), 60);  // exclusive right
    EXPECT_EQ(i32_at(b, clips[0] + 20), 50);

    // The font turned by 90 degrees, the text as UTF-16.
    const std::vector<size_t> fonts = w.offsets_of(82);
    ASSERT_EQ(fonts.size(), 1u);
    // A negative height asks for the character height, here the 12 pixels of the font, and the
    // angle below is in tenths of a degree.
    EXPECT_EQ(i32_at(b, fonts[0] + 12), -12);
    EXPECT_EQ(i32_at(b, fonts[0] + 20), 900);
    const std::vector<size_t> texts = w.offsets_of(84);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(i32_at(b, texts[0] + 36), 50);  // reference point
    EXPECT_EQ(i32_at(b, texts[0] + 40), 60);
    EXPECT_EQ(u32_at(b, texts[0] + 44), 2u);
    // The offset counts from the start of the text record, not of the file; each UTF-16 unit takes
    // 2 bytes.
    const uint32_t string_at = u32_at(b, texts[0] + 48);
    EXPECT_EQ(u16_at(b, texts[0] + string_at), 0x00C4);
    EXPECT_EQ(u16_at(b, texts[0] + string_at + 2), 'b');

    // The picture: 4 x 2 source pixels into 8 x 4, bottom row first, BGR.
    const std::vector<size_t> pictures = w.offsets_of(81);
    ASSERT_EQ(pictures.size(), 1u);
    const size_t at = pictures[0];
    EXPECT_EQ(i32_at(b, at + 24), 70);
    EXPECT_EQ(i32_at(b, at + 72), 8);
    EXPECT_EQ(i32_at(b, at + 76), 4);
    const size_t bits = at + u32_at(b, at + 56);
    EXPECT_EQ(static_cast<uint8_t>(b[bits]), 255);      // blue
    EXPECT_EQ(static_cast<uint8_t>(b[bits + 2]), 0);
    // Pixels take 3 bytes, so the second one starts at byte 3 and its red is at byte 5.
    EXPECT_EQ(static_cast<uint8_t>(b[bits + 3 + 2]), 255);  // then red
}

TEST(metafile_device, wmf_objects_take_the_lowest_free_slot)
{
    metafile_device device(metafile_kind::wmf, 100, 80);
    paint_scene(device);
    const std::string b = device.bytes();
    const wmf_walk w = walk_wmf(b);
    EXPECT_TRUE(w.objects.faults.empty()) << w.objects.faults.front();
    EXPECT_TRUE(w.objects.saved.empty());
    // The metafile header follows the 22 leading bytes, so its fields are read at 22 plus their
    // own offset.
    EXPECT_LE(w.objects.largest, u16_at(b, 22 + 10));  // NumberOfObjects
    EXPECT_EQ(w.counts.at(0x0416), 1);  // the clip rectangle
    EXPECT_EQ(w.counts.at(0x0418), 1);  // the ellipse
    EXPECT_EQ(w.counts.at(0x0F43), 1);  // the picture
    // The text in Windows-1252.
    for (const auto& [at, f] : w.order)
        if (f == 0x0A32) {
            // The count stands at 10 and the string at 14, one byte for each character.
            EXPECT_EQ(u16_at(b, at + 10), 2u);
            EXPECT_EQ(static_cast<uint8_t>(b[at + 14]), 0xC4);
            EXPECT_EQ(b[at + 15], 'b');
        }
    // The loop above checks nothing if no text was written; this makes sure that exactly one was.
    EXPECT_EQ(w.counts.at(0x0A32), 1);
}

TEST(metafile_device, long_lines_and_far_coordinates_stay_in_wmf_limits)
{
    metafile_device device(metafile_kind::wmf, 200, 200);
    {
        // The inner block ends the painter before the bytes are read.
        QPainter p(&device);
        QPolygon line;
        // Consecutive points always differ, so none could be dropped as a repeat.
        for (int i = 0; i < 70000; ++i) line << QPoint(i % 200, i % 150);
        p.drawPolyline(line);
        // Both ends lie far outside the signed 16-bit range of WMF coordinates.
        p.drawLine(-100000, 5, 100000, 5);
    }
    const std::string b = device.bytes();
    const wmf_walk w = walk_wmf(b);
    // 70000 points in pieces of at most 32767 that share their ends.
    EXPECT_EQ(w.counts.at(0x0325), 3 + 1);
    int points = 0;
    for (const auto& [at, f] : w.order)
        if (f == 0x0325) {
            // The count is a signed 16-bit field: a piece of more than 32767 points would read as
            // negative and fail the next check.
            const int16_t n = static_cast<int16_t>(u16_at(b, at + 6));
            EXPECT_GT(n, 1);
            points += n;
        }
    // The pieces hold 32767, 32767 and 4468 points, 70002 in all since two joints are counted
    // twice; the single line adds its 2 ends.
    EXPECT_EQ(points, 70000 + 2 + 2);
    // The file must close with the end record, whose function number is 0.
    EXPECT_EQ(w.order.back().second, 0);
    // The size field counts 16-bit words and leaves out the 22 leading bytes.
    EXPECT_EQ(u32_at(b, 22 + 6) * 2, b.size() - 22);
}

} // namespace
