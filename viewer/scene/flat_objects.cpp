// Notes, texts, images, lines, polygons, triangles and the height box.
#include "viewer/scene/flat_objects.h"

#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/tag_text_records.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/gl_enums.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/gl_matrix.h"
#include "viewer/window/tessellation.h"
#include "viewer/window/textures.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

namespace {

// ---- The OpenGL table's empty entries ----
void no_cap(unsigned) {}
// Hands back name 0, which T3DBitmap::bind_texture reads as "no texture yet". A picture drawn with
// the empty table therefore asks for a name again at its next draw, and its destructor has nothing
// to retire.
void no_gen(int, unsigned* names) { *names = 0; }
void no_delete(int, const unsigned*) {}
void no_bind(unsigned, unsigned) {}
void no_parameter(unsigned, unsigned, int) {}
void no_image(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {}
void no_alpha(unsigned, float) {}
void no_coord(double, double) {}
// Writes 16 doubles whatever is asked for, so the caller's array must have room for them. Entries
// 0, 5, 10 and 15 are the diagonal, so T3DBillboard::Draw gets its points back unchanged.
void no_get(unsigned, double* values)
{
    // The identity matrix for the model-view query.
    for (int i = 0; i < 16; ++i) values[i] = i % 5 == 0 ? 1.0 : 0.0;
}
void no_identity() {}

// The entries are positional and must follow the member order of flat_gl_functions. Calls with the
// same signature share one stub.
const flat_gl_functions empty_flat_gl{no_cap,   no_cap,   no_gen,   no_delete, no_bind,  no_parameter, no_parameter,
                                      no_image, no_alpha, no_coord, no_get,    no_identity};

// The type test comes first, so the name is compared for element nodes and the text or comment
// nodes between them are passed over.
bool element_is(const xmlNode* c, const char* name) { return xml_is_element(c) && xml_name(c) == name; }

// Visits every child node, not just elements, so each body has to test c itself. A null element
// gives an empty loop. The step to the next sibling sits in the loop header, so a body may use
// continue but must not free c.
#define FOR_CHILD_ELEMENTS(element, c) \
    for (xmlNode* c = (element) != nullptr ? (element)->children : nullptr; c != nullptr; c = c->next)

// Works on a copy, so the stored colour keeps its own alpha and the object's Transparency can be
// applied afresh at each draw.
TColor4f alpha_of(TColor4f c, double alpha)
{
    c.alpha = static_cast<float>(alpha);
    return c;
}

// A null drawer stands for the shared direct drawer, so the Draw methods can use the result
// without a null test.
TDrawBase& target_of(TDrawBase* drawer) { return drawer != nullptr ? *drawer : direct_drawer(); }

// The check box, the name and node text, and a TRANSPARENCY when given.
void read_head(T3DBase& object, xmlNode* element)
{
    // The qualified name pins the call to the base version. Dispatching on the object instead
    // would lead back into the derived reader that called read_head.
    object.T3DBase::ReadXML(element);
    std::string name;
    if (xml_read_child_text(element, "NAME", name)) object.Name = name;
    // Runs whether or not a NAME was found, so an element without one shows the name given to the
    // constructor. It has to follow the line above to pick up a name just read.
    if (object.Node != nullptr) object.Node->text = object.Name;
    double transparency = 1;
    if (xml_read_child_real(element, "TRANSPARENCY", transparency)) object.SetTransparency(transparency);
}

// Returns the new element so that the caller can append its own fields after the name.
// Transparency is left to the callers because not every kind writes it.
xmlNode* write_head(const T3DBase& object, xmlNode* parent, const char* element_name)
{
    xmlNode* e = xml_write_element(parent, element_name);
    xml_set_attribute(e, "Enabled", yn_text(object.enabled()));
    xml_write_text(e, "NAME", object.Name);
    return e;
}

// The limits come from the shared view state, and std::clamp needs the minimum to be no greater
// than the maximum, so both must be set before a scene is read. With limits 0.5 and 10, a width of
// 20 becomes 10 and 0.1 becomes 0.5.
float clamped_line_width(double width)
{
    return static_cast<float>(std::clamp(width, flat_view().line_width_min, flat_view().line_width_max));
}

// Appends to the vector without clearing it and skips vertices that cannot be read. Callers judge
// the result by the final count.
void vertex_list(xmlNode* element, std::vector<TVertex3d>& vertices)
{
    FOR_CHILD_ELEMENTS(element, c) {
        TVertex3d v;
        if (element_is(c, "VERTEX_3D") && xml_read_vertex(c, v)) vertices.push_back(v);
    }
}

// Up to n good vertices in document order; the count read.
template <size_t N>
size_t first_vertices(xmlNode* element, TVertex3d (&out)[N])
{
    size_t n = 0;
    FOR_CHILD_ELEMENTS(element, c) {
        // The n < N test comes first, so out[n] is not touched beyond the array. A vertex that
        // fails to read leaves n alone, and the next good one takes its slot: with N = 2 and the
        // first of three vertices bad, the second and third are returned.
        if (n < N && element_is(c, "VERTEX_3D") && xml_read_vertex(c, out[n])) ++n;
    }
    return n;
}

void send(TDrawBase& gl, const TVertex3d& v) { gl.Vertex3dv(&v); }

// A null elevation marks a missing vertex. Adding it would stretch the extent to the marker value,
// so such points are left out.
void widen(const TVertex3d& v)
{
    if (!is_null_elevation(v.y)) extent_add_point(g_load_extent, v);
}

TColor4f outline_colour() { return {0.2f, 0.2f, 0.8f, 1.0f}; }

// The texture's folder check of the readers: the scene folder and the
// name as written.
bool image_in_scene_folder(const std::string& name)
{
    if (name.empty()) return false;
    // With an error_code, a failed lookup comes back as false instead of an exception, so a
    // picture whose file cannot be found is refused by its reader.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::path(scene_state().scene_folder) / name;
    return std::filesystem::is_regular_file(file, ec);
}

} // namespace

// The one table used by all the pictures here. It starts as a copy of the empty entries, so
// drawing before resolve_flat_gl_functions has succeeded makes no OpenGL calls through it.
flat_gl_functions& flat_gl()
{
    static flat_gl_functions table = empty_flat_gl;
    return table;
}

// Later calls through the table reach the empty entries again, for instance when the functions
// behind the old pointers must no longer be called.
void reset_flat_gl_functions() { flat_gl() = empty_flat_gl; }

// Fills the table from the lookup, all or nothing, and returns the names that were not found; an
// empty result means success. The position in names is the index used in found below, so a new
// function needs its name, its cast and its index kept in step.
std::vector<std::string> resolve_flat_gl_functions(const std::function<void*(const char*)>& lookup)
{
    static const char* const names[] = {"glEnable",        "glDisable", "glGenTextures", "glDeleteTextures",
                                        "glBindTexture",   "glTexParameteri", "glTexEnvi", "glTexImage2D",
                                        "glAlphaFunc",     "glTexCoord2d", "glGetDoublev", "glLoadIdentity"};
    void* found[std::size(names)];
    std::vector<std::string> missing;
    for (size_t i = 0; i < std::size(names); ++i) {
        found[i] = lookup(names[i]);
        if (found[i] == nullptr) missing.emplace_back(names[i]);
    }
    // Leaves before the table is touched, so a partial lookup cannot mix real functions with empty
    // ones or store a null pointer. Whatever table was in place stays in use.
    if (!missing.empty()) return missing;
    flat_gl_functions& t = flat_gl();
    t.Enable = reinterpret_cast<void (*)(unsigned)>(found[0]);
    t.Disable = reinterpret_cast<void (*)(unsigned)>(found[1]);
    t.GenTextures = reinterpret_cast<void (*)(int, unsigned*)>(found[2]);
    t.DeleteTextures = reinterpret_cast<void (*)(int, const unsigned*)>(found[3]);
    t.BindTexture = reinterpret_cast<void (*)(unsigned, unsigned)>(found[4]);
    t.TexParameteri = reinterpret_cast<void (*)(unsigned, unsigned, int)>(found[5]);
    t.TexEnvi = reinterpret_cast<void (*)(unsigned, unsigned, int)>(found[6]);
    t.TexImage2D =
        reinterpret_cast<void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*)>(found[7]);
    t.AlphaFunc = reinterpret_cast<void (*)(unsigned, float)>(found[8]);
    t.TexCoord2d = reinterpret_cast<void (*)(double, double)>(found[9]);
    t.GetDoublev = reinterpret_cast<void (*)(unsigned, double*)>(found[10]);
    t.LoadIdentity = reinterpret_cast<void (*)()>(found[11]);
    return missing;
}

// View limits, scales and the context serial in one object shared by reading, drawing and writing.
flat_view_state& flat_view()
{
    static flat_view_state state;
    return state;
}

// Must be called when the drawing context is replaced. Each picture compares the serial with the
// one its texture was made under, so after the step it makes a new texture at its next draw.
void flat_context_changed() { ++flat_view().context_serial; }

// Text drawing goes through these hooks. The Draw methods test each one first, so a hook that is
// not set means the captions are left out.
flat_text_services& flat_text_hooks()
{
    static flat_text_services hooks;
    return hooks;
}

// ---- Notes ----

T3DInfo::T3DInfo(scene_node* node, std::string name) : T3DBase(scene_kind::info, node, std::move(name)) {}

void T3DInfo::Draw(TDrawBase*, bool, int) {}

// Takes the element's own text as the name, shows it in the tree node and reports an empty note as
// false. It does not go through read_head, which would look for a NAME child.
bool T3DInfo::ReadXML(_xmlNode* element)
{
    // A note has no check box: its text is all it holds.
    Name = xml_read_text(element);
    if (Node != nullptr) Node->text = Name;
    return !Name.empty();
}

void T3DInfo::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "INFO");
    // xmlNodeAddContent takes raw text, so characters such as & and < in a note need no escaping
    // here; libxml2 escapes them when the document is saved.
    xmlNodeAddContent(e, reinterpret_cast<const xmlChar*>(Name.c_str()));
}

T3DLegendItem::T3DLegendItem(scene_node* node, std::string name)
    : T3DBase(scene_kind::legend_item, node, std::move(name))
{
}

void T3DLegendItem::Draw(TDrawBase*, bool, int) {}

// Legend items leave no element in the XML scene, while WriteText does give them a record in the
// tag-text format.
void T3DLegendItem::WriteXML(_xmlNode*) {}

// ---- Texts ----

T3DText::T3DText(scene_node* node, std::string name) : T3DBase(scene_kind::text, node, std::move(name)) {}

// Passes each caption to the draw_extruded hook with the object's Transparency as alpha and the
// item's scaler multiplied by ScaleFactor. The drawer itself is used just to switch to wire mode.
// Fast drawing leaves these texts out completely.
void T3DText::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (SkipInPass(pass) || fast) return;
    const auto& draw = flat_text_hooks().draw_extruded;
    TDrawBase& gl = target_of(drawer);
    if (Wire) {
        // Saves the polygon mode so that the wire setting does not leak into the objects drawn
        // next. The PopAttrib after the loop has the same condition, which keeps the attribute
        // stack balanced; a return added between the two would break that.
        gl.PushAttrib(gl_enum::polygon_bit);
        gl.PolygonMode(gl_enum::front_and_back, gl_enum::line);
    }
    if (draw)
        for (const text_item& item : Items)
            draw(FontName, Depth, item.caption, alpha_of(item.rec.color, Transparency), item.rec.position,
                 item.rec.scaler * ScaleFactor, item.rec.azimuth, item.rec.plunge);
    if (Wire) gl.PopAttrib();
}

bool T3DText::ReadXML(_xmlNode* element)
{
    read_head(*this, element);
    double point_size = 1, line_width = 1;
    FOR_CHILD_ELEMENTS(element, c) {
        if (element_is(c, "FONT")) {
            scene_font font;
            xml_read_font(c, font);
            if (!font.name.empty()) FontName = font.name;
        } else if (element_is(c, "FILL_TYPE")) {
            // The fill type reader also delivers a point size and a line width. Texts have no use
            // for them, so the two locals are dropped.
            Wire = xml_read_fill_type(c, point_size, line_width) == ftWire;
        } else if (element_is(c, "THICKNESS")) {
            Depth = static_cast<float>(xml_read_real(c));
        } else if (element_is(c, "TEXT_ITEM")) {
            scene_text_item item;
            // One bad item is skipped and the others are kept. The text as a whole is refused when
            // no item at all is left.
            if (!xml_read_text_item(c, item)) continue;
            Items.push_back({item.caption,
                             {item.position, static_cast<float>(item.scaler), static_cast<float>(item.azimuth),
                              static_cast<float>(item.plunge), rgb_to_gl_color(item.color)}});
        }
    }
    return !Items.empty();
}

void T3DText::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_head(*this, parent, "TEXT");
    // The zeros fill the fields that a solid text does not keep. ReadXML takes just the name back
    // from FONT, and each item carries its own colour.
    xml_write_font(e, {FontName, 0, 0, 0});
    // A text stores no point size or line width, so the view's minimum values fill these two
    // places; ReadXML ignores them.
    xml_write_fill_type(e, Wire ? ftWire : ftSolid, flat_view().point_size_min, flat_view().line_width_min);
    xml_write_real(e, "THICKNESS", Depth);
    xml_write_real(e, "TRANSPARENCY", Transparency);
    for (const text_item& item : Items)
        xml_write_text_item(e, {item.rec.position, item.rec.scaler, item.rec.azimuth, item.rec.plunge,
                                gl_color_to_rgb(item.rec.color), item.caption});
}

TBmpText::TBmpText(scene_node* node, std::string name) : T3DBase(scene_kind::bitmap_text, node, std::move(name)) {}

void TBmpText::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    // With LeaderLines on, Items holds pairs: the text at the even index, and at the odd index the
    // other end of its leader with an empty caption. Six items are then three texts, at 0, 2 and
    // 4. With it off, every item is a text.
    const size_t step = LeaderLines ? 2 : 1;
    if (const auto& draw = flat_text_hooks().draw_bitmap)
        for (size_t i = 0; i < Items.size(); i += step)
            draw(FontName, FontSize, Items[i].caption, alpha_of(Items[i].rec.color, Transparency),
                 Items[i].rec.position);
    if (!LeaderLines) return;
    TDrawBase& gl = target_of(drawer);
    // The test on i + 1 leaves out a last text that has no partner, so Items[i + 1] stays inside
    // the vector.
    for (size_t i = 0; i + 1 < Items.size(); i += 2) {
        // An alpha of 1.0 keeps the leader opaque even when the captions are drawn see-through.
        const TColor4f colour = alpha_of(Items[i].rec.color, 1.0);
        gl.Color4fv(&colour, 0);
        gl.Begin(gl_enum::lines);
        send(gl, Items[i + 1].rec.position);
        send(gl, Items[i].rec.position);
        gl.End();
    }
}

bool TBmpText::ReadXML(_xmlNode* element)
{
    read_head(*this, element);
    // Read ahead of the loop because the flag decides whether a TEXT_DATA adds one item or two.
    // This way the place of LEADER_LINES among the children does not matter.
    if (xmlNode* leader = xml_child(element, "LEADER_LINES")) LeaderLines = xml_read_enabled(leader);
    bool font_read = false;
    FOR_CHILD_ELEMENTS(element, c) {
        if (element_is(c, "FONT")) {
            scene_font font;
            // Seeded with the current size, so that it carries over wherever xml_read_font does
            // not set one.
            font.size = FontSize;
            xml_read_font(c, font);
            if (!font.name.empty()) FontName = font.name;
            FontSize = font.size;
            FontColor = font.color;
            // A TEXT_DATA before the FONT is passed over, because the font's colour is the default
            // for the text.
            font_read = true;
        } else if (element_is(c, "TEXT_DATA") && font_read) {
            // The text's colour and position, then the leader's.
            if (xml_child_element_count(c) < 2) continue;
            std::string caption;
            TVertex3d position[2];
            // Start values for elements with fewer than two COLOR children: the font's colour for
            // the text and 0 for the leader.
            int32_t colour[2] = {FontColor, 0};
            int vertices = 0, colours = 0;
            FOR_CHILD_ELEMENTS(c, part) {
                // Vertices and colours are counted apart, so they may be mixed in any order as
                // long as the text's comes before the leader's within each kind. A vertex that
                // fails does not advance the count, and a third good one is ignored.
                if (element_is(part, "VERTEX_3D") && vertices < 2 && xml_read_vertex(part, position[vertices])) ++vertices;
                else if (element_is(part, "COLOR") && colours < 2) colour[colours++] = xml_read_color(part);
                else if (element_is(part, "CAPTION")) caption = xml_read_text(part);
            }
            // A text needs at least a position and a caption; without either it is dropped,
            // together with its leader.
            if (vertices == 0 || caption.empty()) continue;
            // With a single vertex the leader gets no length, but its item still exists and the
            // pairs in Items stay in step.
            if (vertices == 1) position[1] = position[0];
            Items.push_back({caption, {position[0], 0, 0, 0, rgb_to_gl_color(colour[0])}});
            // The leader's end is stored as an item with an empty caption. It must directly follow
            // its text, since Draw and both writers rely on that alternation.
            if (LeaderLines) Items.push_back({std::string(), {position[1], 0, 0, 0, rgb_to_gl_color(colour[1])}});
        }
    }
    return !Items.empty();
}

void TBmpText::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_head(*this, parent, "BMPTEXT");
    xml_write_font(e, {FontName, FontSize, 0, FontColor});
    xml_write_real(e, "TRANSPARENCY", Transparency);
    xml_write_flag(e, "LEADER_LINES", LeaderLines);
    // Folds each pair back into one TEXT_DATA, the reverse of what ReadXML does: four items with
    // leaders become two elements.
    const size_t step = LeaderLines ? 2 : 1;
    for (size_t i = 0; i < Items.size(); i += step) {
        scene_text_data data;
        data.caption = Items[i].caption;
        data.position = Items[i].rec.position;
        data.color = gl_color_to_rgb(Items[i].rec.color);
        // A last text without a partner is written with one position and one colour, and ReadXML
        // accepts that form.
        if (LeaderLines && i + 1 < Items.size()) {
            data.has_second = true;
            data.position2 = Items[i + 1].rec.position;
            data.color2 = gl_color_to_rgb(Items[i + 1].rec.color);
        }
        xml_write_text_data(e, data);
    }
}

// ---- Images ----

T3DBitmap::T3DBitmap(scene_node* node, std::string name, T3DObjectKind kind) : T3DBase(kind, node, std::move(name))
{
}

namespace {
// Texture objects of freed pictures with the context they belong to; a
// picture may be freed while another context is current, so they go at
// the next draw of a picture, in the panel's context.
std::vector<std::pair<uint64_t, unsigned int>>& retired_textures()
{
    // Shared by all pictures. The destructor adds to it and the next bind_texture empties it.
    static std::vector<std::pair<uint64_t, unsigned int>> names;
    return names;
}

void delete_retired_textures()
{
    auto& names = retired_textures();
    const uint64_t context = flat_view().context_serial;
    // Names from another context are dropped without an OpenGL call, because in the current
    // context the same number may belong to a living texture. They need not be kept for later
    // either: flat_context_changed only counts up, so an old serial does not come round again.
    for (const auto& [owner, name] : names)
        if (owner == context) flat_gl().DeleteTextures(1, &name);
    names.clear();
}
} // namespace

T3DBitmap::~T3DBitmap()
{
    // No OpenGL call is made here, since the right context may not be current. A name of 0 means
    // that no texture was made.
    if (texture_name_ != 0) retired_textures().emplace_back(texture_context_, texture_name_);
}

// Takes over a loaded picture, its size and the fractions S and T. On failure it returns false
// before changing anything, so the previous picture survives. The pixels are not sent from here;
// the stale flag leaves that to bind_texture, which runs while drawing.
bool T3DBitmap::take_texture(const io_result<texture_image>& loaded)
{
    if (!loaded.ok() || loaded.value.pixels.isNull()) return false;
    // Rows bottom first, as the texture coordinates of the corners expect.
    Texture = loaded.value.pixels.mirrored(false, true);
    TextureWidth = loaded.value.width;
    TextureHeight = loaded.value.height;
    S = loaded.value.s;
    T = loaded.value.t;
    // Remembers the size limit in force at loading. Draw compares it with the limit of an
    // off-screen target to see whether a smaller image is needed.
    made_for_size_ = max_texture_size();
    texture_stale_ = true;
    return true;
}

// A MaskColor of -1 means that no colour is masked out.
bool T3DBitmap::load_pixels() { return take_texture(load_texture(ImageName, MaskColor, MaskColor != -1)); }

void T3DBitmap::LoadImage()
{
    // The pixels are loaded only once the file has been located. Either failure sets Invalid,
    // which makes draw_picture show an outline instead.
    Invalid = !locate_linked_file(ImageName, "*.bmp") || !load_pixels();
    // Depends on the corners alone, so they must be final before this call. It is worked out even
    // when the image fails to load.
    Normal = triangle_normal_f(Corners[1], Corners[0], Corners[2]);
}

// Binds this picture's texture, making it first if there is none for the current context and
// uploading pixels only when they have changed. It must run with the panel's context current and
// outside Begin and End. Retired names go first, while that context is known to be the right one.
void T3DBitmap::bind_texture()
{
    delete_retired_textures();
    flat_gl_functions& t = flat_gl();
    const uint64_t context = flat_view().context_serial;
    if (texture_name_ == 0 || texture_context_ != context) {
        // A texture object belongs to the context it was made in; a new
        // context gets a new one.
        t.GenTextures(1, &texture_name_);
        texture_context_ = context;
        texture_stale_ = true;
    }
    t.BindTexture(gl::texture_2d, texture_name_);
    // Filter settings and pixels are kept in the texture object, so an unchanged picture needs no
    // more than the bind.
    if (!texture_stale_) return;
    t.TexParameteri(gl::texture_2d, gl::texture_wrap_s, gl::clamp);
    t.TexParameteri(gl::texture_2d, gl::texture_wrap_t, gl::clamp);
    t.TexParameteri(gl::texture_2d, gl::texture_mag_filter, gl::nearest);
    // Only level 0 is uploaded. OpenGL's default minifying filter expects mipmaps and would leave
    // the texture incomplete, so a filter without them has to be set.
    t.TexParameteri(gl::texture_2d, gl::texture_min_filter, gl::nearest);
    // Reads four bytes per pixel from Texture, so its rows must match TextureWidth and
    // TextureHeight: 256 by 128 pixels take 131072 bytes. OpenGL makes its own copy, and Texture
    // may be replaced afterwards.
    t.TexImage2D(gl::texture_2d, 0, static_cast<int>(gl::rgba), TextureWidth, TextureHeight, 0, gl::rgba,
                 gl::unsigned_byte, Texture.constBits());
    texture_stale_ = false;
    ++uploads_;
}

// Shared by bitmaps and billboards. Points and texture coordinates are matched by index, so both
// arrays must go round the quad in the same order. Without usable pixels, or in fast mode, it
// draws the border alone and touches no texture.
void T3DBitmap::draw_picture(TDrawBase& gl, bool fast, const TVertex3d (&points)[4], const TVector3f& normal,
                             const double (&st)[4][2])
{
    if (Invalid || fast || Texture.isNull()) {
        const TColor4f colour = outline_colour();
        gl.Color4fv(&colour, 0);
        gl.Begin(gl_enum::line_loop);
        for (const TVertex3d& p : points) send(gl, p);
        gl.End();
        return;
    }
    flat_gl_functions& t = flat_gl();
    bind_texture();
    // Modulate multiplies each texel by the current colour. The white set below leaves the
    // picture's colours as they are, and its alpha scales the texel's alpha by Transparency.
    t.TexEnvi(gl::texture_env, gl::texture_env_mode, gl::modulate);
    t.Enable(gl::texture_2d);
    t.Enable(gl::alpha_test);
    // Drops fragments whose alpha is 0, so they change neither colour nor depth and objects behind
    // them stay visible. At Transparency 0.5 an opaque texel comes out at 0.5 and is drawn, while
    // a texel with alpha 0 stays at 0 and is dropped.
    t.AlphaFunc(gl::greater, 0.0f);
    gl.Color4f(1, 1, 1, static_cast<float>(Transparency), 0);
    gl.Begin(gl_enum::polygon);
    gl.Normal3fv(&normal);
    for (int i = 0; i < 4; ++i) {
        // OpenGL attaches the current texture coordinate to a vertex when the vertex is sent, so
        // the coordinate must come first.
        t.TexCoord2d(st[i][0], st[i][1]);
        send(gl, points[i]);
    }
    gl.End();
    // Both states are switched off again, or the plain shapes drawn next would be textured and
    // alpha tested too.
    t.Disable(gl::texture_2d);
    t.Disable(gl::alpha_test);
}

void T3DBitmap::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (SkipInPass(pass)) return;
    // An off-screen target that takes smaller textures gets the image
    // made for its size; the screen's image comes back afterwards.
    const bool smaller = flat_view().off_screen && !Invalid && made_for_size_ > max_texture_size();
    QImage kept;
    // These copies and the image hold all that take_texture overwrites, apart from the stale flag.
    // A field added there must be saved here and put back below.
    int kept_size[2] = {TextureWidth, TextureHeight};
    double kept_st[2] = {S, T};
    const int kept_made_for = made_for_size_;
    if (smaller) {
        kept = Texture;
        // Loads the file again under the smaller limit. If that fails, this one drawing shows the
        // outline.
        if (!load_pixels()) Invalid = true;
    }
    // Only the part from 0 to S across and from 1 - T to 1 along the other axis holds the picture.
    // With S = 0.75 and T = 0.5 the corners get (0.75, 0.5), (0, 0.5), (0, 1) and (0.75, 1).
    const double st[4][2] = {{S, 1 - T}, {0, 1 - T}, {0, 1}, {S, 1}};
    draw_picture(target_of(drawer), fast, Corners, Normal, st);
    if (smaller) {
        // The smaller image is tried only for a valid picture, so false is the value from before,
        // also when the reload failed.
        Invalid = false;
        Texture = kept;
        TextureWidth = kept_size[0];
        TextureHeight = kept_size[1];
        S = kept_st[0];
        T = kept_st[1];
        made_for_size_ = kept_made_for;
        // The texture object may now hold the smaller image, so the restored pixels must be
        // uploaded again at the next draw.
        texture_stale_ = true;
    }
}

namespace {
// The fields every image kind shares; whether the rectangle was good.
bool read_bitmap_fields(T3DBitmap& bitmap, xmlNode* element)
{
    read_head(bitmap, element);
    bool rectangle = false;
    FOR_CHILD_ELEMENTS(element, c) {
        if (element_is(c, "MASK_COLOR")) {
            bitmap.MaskColor = xml_read_mask_color(c);
        } else if (element_is(c, "BITMAP_NAME")) {
            bitmap.ImageName = xml_read_text(c);
        } else if (element_is(c, "RECTANGLE_3D")) {
            scene_corners corners;
            // A rectangle that cannot be read leaves Corners as they were. Billboards have no
            // rectangle and ignore the result of this function.
            if (xml_read_rectangle(c, corners)) {
                std::copy(std::begin(corners.corner), std::end(corners.corner), bitmap.Corners);
                rectangle = true;
            }
        }
    }
    return rectangle;
}

xmlNode* write_bitmap_fields(const T3DBitmap& bitmap, xmlNode* parent, const char* element_name)
{
    xmlNode* e = write_head(bitmap, parent, element_name);
    // Only a see-through picture says so; the DTD allows it everywhere.
    if (bitmap.Transparency < 1.0) xml_write_real(e, "TRANSPARENCY", bitmap.Transparency);
    xml_write_mask_color(e, bitmap.MaskColor);
    // Writes the file name without its folder, because the reader looks for the image in the scene
    // folder.
    xml_write_text(e, "BITMAP_NAME", std::filesystem::path(bitmap.ImageName).filename().string());
    return e;
}
} // namespace

bool T3DBitmap::ReadXML(_xmlNode* element)
{
    if (!read_bitmap_fields(*this, element) || !image_in_scene_folder(ImageName)) return false;
    // The extent grows only after both checks, so a refused bitmap does not widen it. For this
    // reason complete_flat_object does not add the corners of images.
    for (const TVertex3d& c : Corners) widen(c);
    return true;
}

void T3DBitmap::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_bitmap_fields(*this, parent, "BITMAP");
    scene_corners corners;
    std::copy(std::begin(Corners), std::end(Corners), corners.corner);
    xml_write_rectangle(e, corners);
}

T3DBitmapClipped::T3DBitmapClipped(scene_node* node, std::string name)
    : T3DBitmap(node, std::move(name), scene_kind::clip_bitmap)
{
}

// Replaces the loading step so that just the clipped part is read. The loader takes a width and a
// height, hence the differences: Left 10 and Right 74 ask for 64 columns.
bool T3DBitmapClipped::load_pixels()
{
    return take_texture(
        load_texture_clipped(ImageName, MaskColor, MaskColor != -1, Left, Top, Right - Left, Bottom - Top));
}

bool T3DBitmapClipped::ReadXML(_xmlNode* element)
{
    // The result is kept until the end, so PIXELS is read even when the shared part was refused.
    const bool bitmap = T3DBitmap::ReadXML(element);
    if (xmlNode* pixels = xml_child(element, "PIXELS")) {
        scene_pixels p;
        xml_read_pixels(pixels, p);
        Left = p.left;
        Top = p.top;
        Right = p.right;
        Bottom = p.bottom;
    }
    // The object counts as read when the shared part was good and no edge is negative; zero is
    // allowed.
    return bitmap && Left >= 0 && Top >= 0 && Right >= 0 && Bottom >= 0;
}

void T3DBitmapClipped::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_bitmap_fields(*this, parent, "CLIP_BITMAP");
    scene_corners corners;
    std::copy(std::begin(Corners), std::end(Corners), corners.corner);
    xml_write_rectangle(e, corners);
    xml_write_pixels(e, {Left, Top, Right, Bottom});
}

T3DBillboard::T3DBillboard(scene_node* node, std::string name)
    : T3DBitmap(node, std::move(name), scene_kind::billboard)
{
}

// Unlike the bitmap's version it computes no normal, because Draw builds the quad and its normal
// anew for each view.
void T3DBillboard::LoadImage()
{
    Invalid = !locate_linked_file(ImageName, "*.bmp") || !load_pixels();
}

// Goes round from upper left to upper right, lower right and lower left in eye space. Width is
// added along the eye's x axis alone, which keeps the quad turned to the viewer. With upper at (0,
// 5, -20) and a half width of 2, the top edge runs from x = -2 to x = 2.
void T3DBillboard::eye_quad(const TVertex3d& upper, const TVertex3d& lower, double half_width, TVertex3d (&quad)[4])
{
    quad[0] = {upper.x - half_width, upper.y, upper.z};
    quad[1] = {upper.x + half_width, upper.y, upper.z};
    quad[2] = {lower.x + half_width, lower.y, lower.z};
    quad[3] = {lower.x - half_width, lower.y, lower.z};
}

// Turns the two end points into eye coordinates, spreads the width there and draws with an
// identity matrix, so the picture faces the viewer from any direction.
void T3DBillboard::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (SkipInPass(pass)) return;
    double m[16];
    flat_gl().GetDoublev(gl::modelview_matrix, m);
    // OpenGL stores matrices by column, so the shift is in m[12] to m[14]. The fourth row is left
    // out, as a model-view matrix made of shifts, turns and scales has 0, 0, 0, 1 there.
    const auto to_eye = [&m](const TVertex3d& p) {
        return TVertex3d{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    };
    TVertex3d quad[4];
    // The end points have been through the model-view matrix but Width has not, so the horizontal
    // scale is applied by hand. Width 10 at scale 0.5 gives a half width of 2.5.
    eye_quad(to_eye(Upper), to_eye(Lower), Width * flat_view().horizontal_scale / 2, quad);
    const TVector3f normal = triangle_normal_f(quad[1], quad[0], quad[2]);
    // The quad is already in eye space, and the model-view matrix must not act on it a second
    // time. The push comes before the identity is loaded so that PopMatrix can bring the view back
    // for the next object.
    gl_matrix().PushMatrix();
    flat_gl().LoadIdentity();
    // Follows the corner order of eye_quad, which starts on the left; the bitmap's table starts
    // with S instead.
    const double st[4][2] = {{0, 1 - T}, {S, 1 - T}, {S, 1}, {0, 1}};
    draw_picture(target_of(drawer), fast, quad, normal, st);
    gl_matrix().PopMatrix();
}

bool T3DBillboard::ReadXML(_xmlNode* element)
{
    read_bitmap_fields(*this, element);
    TVertex3d points[2];
    const size_t n = first_vertices(element, points);
    double width = Width;
    if (xml_read_child_real(element, "WIDTH", width)) Width = width;
    // Checked before Upper and Lower are set and before the extent grows, so a refused billboard
    // leaves both untouched.
    if (n < 2 || !image_in_scene_folder(ImageName)) return false;
    Upper = points[0];
    Lower = points[1];
    // The file may give the two points in either order; the higher one becomes Upper.
    if (Lower.y > Upper.y) std::swap(Upper, Lower);
    widen(Upper);
    // The picture can turn in any direction around its foot, so half the width is added on all
    // sides of Lower.
    extent_add_sphere(g_load_extent, Lower, Width / 2);
    return true;
}

void T3DBillboard::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_bitmap_fields(*this, parent, "BILLBOARD");
    xml_write_real(e, "WIDTH", Width);
    xml_write_vertex(e, Upper);
    xml_write_vertex(e, Lower);
}

// ---- Lines ----

T3DLine::T3DLine(scene_node* node, std::string name) : T3DBase(scene_kind::line, node, std::move(name)) {}

void T3DLine::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    TDrawBase& gl = target_of(drawer);
    // Single lines are drawn opaque, whatever alpha their stored colour has.
    const TColor4f colour = alpha_of(Color, 1.0);
    // Set before Begin, because OpenGL does not accept a line width between Begin and End.
    gl.LineWidth(LineWidth);
    gl.Color4fv(&colour, 0);
    gl.Begin(gl_enum::lines);
    send(gl, Start);
    send(gl, End);
    gl.End();
}

bool T3DLine::ReadXML(_xmlNode* element)
{
    read_head(*this, element);
    FOR_CHILD_ELEMENTS(element, c) {
        if (element_is(c, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
        else if (element_is(c, "LINE_WIDTH")) LineWidth = clamped_line_width(xml_read_real(c));
    }
    TVertex3d ends[2];
    // Start and End change only when two good vertices were found. The extent is left to
    // complete_flat_object.
    if (first_vertices(element, ends) != 2) return false;
    Start = ends[0];
    End = ends[1];
    return true;
}

void T3DLine::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_head(*this, parent, "LINE");
    xml_write_color(e, gl_color_to_rgb(Color));
    xml_write_real(e, "LINE_WIDTH", LineWidth);
    xml_write_vertex(e, Start);
    xml_write_vertex(e, End);
}

T3DPolyline::T3DPolyline(scene_node* node, std::string name, T3DObjectKind kind)
    : T3DBase(kind, node, std::move(name))
{
}

T3DLines::T3DLines(scene_node* node, std::string name) : T3DPolyline(node, std::move(name), scene_kind::lines) {}

void T3DPolyline::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    TDrawBase& gl = target_of(drawer);
    const TColor4f colour = alpha_of(Color, Transparency);
    gl.LineWidth(LineWidth);
    gl.Color4fv(&colour, 0);
    // Four vertices make two separate segments as lines, but three joined ones as a strip.
    gl.Begin(Kind == scene_kind::lines ? gl_enum::lines : gl_enum::line_strip);
    for (const TVertex3d& v : Vertices) send(gl, v);
    gl.End();
}

bool T3DPolyline::ReadXML(_xmlNode* element)
{
    read_head(*this, element);
    FOR_CHILD_ELEMENTS(element, c) {
        if (element_is(c, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
        else if (element_is(c, "LINE_WIDTH")) LineWidth = clamped_line_width(xml_read_real(c));
    }
    vertex_list(element, Vertices);
    const size_t n = Vertices.size();
    // The least that can be drawn: three corners for a polygon, whole pairs for lines, two points
    // for a polyline. Five vertices are fine for a polyline but refused for lines.
    if (Kind == scene_kind::polygon) return n >= 3;
    if (Kind == scene_kind::lines) return n >= 2 && n % 2 == 0;
    return n >= 2;
}

void T3DPolyline::WriteXML(_xmlNode* parent)
{
    const bool polygon = Kind == scene_kind::polygon;
    xmlNode* e = write_head(*this, parent, polygon ? "POLYGON" : Kind == scene_kind::lines ? "LINES" : "POLYLINE");
    xml_write_color(e, gl_color_to_rgb(Color));
    if (polygon)
        xml_write_real(e, "TRANSPARENCY", Transparency);
    else
        xml_write_real(e, "LINE_WIDTH", LineWidth);
    for (const TVertex3d& v : Vertices) xml_write_vertex(e, v);
}

T3DPolygon::T3DPolygon(scene_node* node, std::string name) : T3DPolyline(node, std::move(name), scene_kind::polygon)
{
}

// Gives each corner the normal of the triangle formed with its two neighbours, going round at the
// ends. With four corners, corner 0 uses 3, 0, 1 and corner 3 uses 2, 3, 0. Adding n before taking
// 1 away keeps the unsigned index from wrapping at 0. With fewer than three corners the normals
// stay pointing up along y.
void T3DPolygon::CalcNormals()
{
    const size_t n = Vertices.size();
    Normals.assign(n, TVector3f{0, 1, 0});
    if (n < 3) return;
    for (size_t i = 0; i < n; ++i)
        Normals[i] = triangle_normal_f(Vertices[(i + n - 1) % n], Vertices[i], Vertices[(i + 1) % n]);
}

void T3DPolygon::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    // Catches vertices added since the last calculation, and makes Normals[i] valid in the loop
    // below. Only the count is compared, so code that moves a vertex must call CalcNormals itself.
    if (Normals.size() != Vertices.size()) CalcNormals();
    TDrawBase& gl = target_of(drawer);
    const TColor4f colour = alpha_of(Color, Transparency);
    gl.Color4fv(&colour, 0);
    gl.Begin(gl_enum::polygon);
    for (size_t i = 0; i < Vertices.size(); ++i) {
        gl.Normal3fv(&Normals[i]);
        send(gl, Vertices[i]);
    }
    gl.End();
}

// ---- Triangles ----

T3DTriangle::T3DTriangle(scene_node* node, std::string name) : T3DBase(scene_kind::triangle, node, std::move(name)) {}

// Must be called after the corners change, because neither ReadXML nor Draw does it;
// complete_flat_object calls it after reading.
void T3DTriangle::CalcNormal() { Normal = triangle_normal_f(Corners[1], Corners[0], Corners[2]); }

void T3DTriangle::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    TDrawBase& gl = target_of(drawer);
    const TColor4f colour = alpha_of(Color, Transparency);
    gl.Color4fv(&colour, 0);
    gl.Begin(gl_enum::triangles);
    gl.Normal3fv(&Normal);
    for (const TVertex3d& v : Corners) send(gl, v);
    gl.End();
}

bool T3DTriangle::ReadXML(_xmlNode* element)
{
    read_head(*this, element);
    if (xmlNode* c = xml_child(element, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
    // All three corners must be good. They are read straight into Corners, so a failed read may
    // leave some of them changed.
    return first_vertices(element, Corners) == 3;
}

void T3DTriangle::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_head(*this, parent, "TRIANGLE");
    xml_write_color(e, gl_color_to_rgb(Color));
    xml_write_real(e, "TRANSPARENCY", Transparency);
    for (const TVertex3d& v : Corners) xml_write_vertex(e, v);
}

T3DTriangleList::T3DTriangleList(scene_node* node, std::string name)
    : T3DBase(scene_kind::triangle_list, node, std::move(name))
{
}

// Inner vertices use the one before and the one after; the two ends have only one neighbour and
// copy the normal next to them. With five vertices, 1 to 3 are calculated, 0 copies 1 and 4 copies
// 3. The test for fewer than three also protects the copying at the end.
void T3DTriangleList::CalcNormals()
{
    const size_t n = Vertices.size();
    Normals.assign(n, TVector3f{0, 1, 0});
    if (n < 3) return;
    for (size_t i = 1; i + 1 < n; ++i) Normals[i] = triangle_normal_f(Vertices[i - 1], Vertices[i], Vertices[i + 1]);
    Normals[0] = Normals[1];
    Normals[n - 1] = Normals[n - 2];
}

void T3DTriangleList::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass) || Vertices.size() < 3) return;
    if (Normals.size() != Vertices.size()) CalcNormals();
    TDrawBase& gl = target_of(drawer);
    const TColor4f colour = alpha_of(Color, Transparency);
    gl.Color4fv(&colour, 0);
    // A missing vertex ends the strip; the next good one begins another.
    bool open = false;
    for (size_t i = 0; i < Vertices.size(); ++i) {
        // The index runs on over a missing vertex, so Normals[i] still belongs to Vertices[i].
        // Three good vertices, a missing one and three more give two strips of one triangle each.
        if (is_null_elevation(Vertices[i].y)) {
            if (open) gl.End();
            open = false;
            continue;
        }
        if (!open) gl.Begin(gl_enum::triangle_strip);
        open = true;
        gl.Normal3fv(&Normals[i]);
        send(gl, Vertices[i]);
    }
    // Closes the last strip, unless a missing vertex at the end has already done so.
    if (open) gl.End();
}

bool T3DTriangleList::ReadXML(_xmlNode* element)
{
    read_head(*this, element);
    if (xmlNode* c = xml_child(element, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
    vertex_list(element, Vertices);
    return Vertices.size() >= 3;
}

void T3DTriangleList::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_head(*this, parent, "TRI_LIST");
    xml_write_color(e, gl_color_to_rgb(Color));
    xml_write_real(e, "TRANSPARENCY", Transparency);
    for (const TVertex3d& v : Vertices) xml_write_vertex(e, v);
}

// ---- The height box ----

T3DHeightCube::T3DHeightCube(scene_node* node, std::string name)
    : T3DBase(scene_kind::height_cube, node, std::move(name))
{
}

// Sends the six faces as quads in one Begin and End. Normals is indexed by face: 0 for the top, 1
// for the bottom, and 2 to 5 for the sides in the order of the table below.
void T3DHeightCube::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    TDrawBase& gl = target_of(drawer);
    const TColor4f colour = alpha_of(Color, Transparency);
    const auto raised = [this](const TVertex3d& v) { return TVertex3d{v.x, v.y + Height, v.z}; };
    const TVertex3d* c = Corners;
    gl.Color4fv(&colour, 0);
    gl.Begin(gl_enum::quads);
    gl.Normal3fv(&Normals[0]);
    for (int i : {0, 1, 2, 3}) send(gl, raised(c[i]));
    gl.Normal3fv(&Normals[1]);
    // The reverse order of the top gives the bottom the opposite winding, so that it faces the
    // other way.
    for (int i : {0, 3, 2, 1}) send(gl, c[i]);
    // South 1-2, north 3-4, west 4-1, east 2-3.
    const int sides[4][2] = {{0, 1}, {2, 3}, {3, 0}, {1, 2}};
    // Each side goes along the base from a to b and back along the top, so the outline does not
    // cross itself. Side 2, for example, joins corners 3 and 0 and uses Normals[4].
    for (int s = 0; s < 4; ++s) {
        gl.Normal3fv(&Normals[2 + s]);
        const TVertex3d& a = c[sides[s][0]];
        const TVertex3d& b = c[sides[s][1]];
        send(gl, a);
        send(gl, b);
        send(gl, raised(b));
        send(gl, raised(a));
    }
    gl.End();
}

bool T3DHeightCube::ReadXML(_xmlNode* element)
{
    read_head(*this, element);
    if (xmlNode* c = xml_child(element, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
    // Without a HEIGHT the box keeps the height it had.
    xml_read_child_real(element, "HEIGHT", Height);
    xmlNode* rectangle = xml_child(element, "RECTANGLE_3D");
    scene_corners corners;
    if (rectangle == nullptr || !xml_read_rectangle(rectangle, corners)) return false;
    std::copy(std::begin(corners.corner), std::end(corners.corner), Corners);
    return true;
}

void T3DHeightCube::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_head(*this, parent, "HT_CUBE");
    xml_write_color(e, gl_color_to_rgb(Color));
    xml_write_real(e, "TRANSPARENCY", Transparency);
    xml_write_real(e, "HEIGHT", Height);
    scene_corners corners;
    std::copy(std::begin(Corners), std::end(Corners), corners.corner);
    xml_write_rectangle(e, corners);
}

// ---- Completion after reading ----

bool complete_flat_object(T3DBase& object, _xmlNode*)
{
    // Adds what the readers leave open: loading images, calculating normals and widening the load
    // extent. The casts are not checked, so Kind must name the object's real class; a new kind
    // that needs any of this must be added here.
    switch (object.Kind) {
    case scene_kind::bitmap:
    case scene_kind::clip_bitmap:
    case scene_kind::billboard:
        // An image that does not load leaves the object, drawn as outline.
        static_cast<T3DBitmap&>(object).LoadImage();
        break;
    case scene_kind::line: {
        auto& line = static_cast<T3DLine&>(object);
        widen(line.Start);
        widen(line.End);
        break;
    }
    // A polygon is a polyline too, so after its normals it falls through to share the loop that
    // widens the extent.
    case scene_kind::polygon: static_cast<T3DPolygon&>(object).CalcNormals(); [[fallthrough]];
    case scene_kind::polyline:
    case scene_kind::lines:
        for (const TVertex3d& v : static_cast<T3DPolyline&>(object).Vertices) widen(v);
        break;
    case scene_kind::triangle: {
        auto& triangle = static_cast<T3DTriangle&>(object);
        triangle.CalcNormal();
        for (const TVertex3d& v : triangle.Corners) widen(v);
        break;
    }
    case scene_kind::triangle_list: {
        auto& list = static_cast<T3DTriangleList&>(object);
        list.CalcNormals();
        for (const TVertex3d& v : list.Vertices) widen(v);
        break;
    }
    case scene_kind::height_cube: {
        auto& cube = static_cast<T3DHeightCube&>(object);
        // The corners give just the base, so the top is added on its own: a base at 100 with
        // Height 50 brings in 150.
        extent_add_elevation(g_load_extent, cube.Corners[0].y + cube.Height);
        for (const TVertex3d& v : cube.Corners) widen(v);
        break;
    }
    case scene_kind::text:
        for (const text_item& item : static_cast<T3DText&>(object).Items) widen(item.rec.position);
        break;
    case scene_kind::bitmap_text:
        // The ends of leader lines are items as well, so the extent covers them along with the
        // texts.
        for (const text_item& item : static_cast<TBmpText&>(object).Items) widen(item.rec.position);
        break;
    default: break;
    }
    return true;
}

#undef FOR_CHILD_ELEMENTS

// ---- Records of the tag-text format ----

namespace {

// The text of the tree node goes before the object's own name, so the record carries the name
// shown in the tree.
const std::string& text_record_name(const T3DBase& object)
{
    return object.Node != nullptr ? object.Node->text : object.Name;
}

// Notes carry no tick mark on their head line.
void write_plain_head(std::ostream& file, int level, const char* tag, const std::string& name)
{
    file << record_indent(level) << '<' << tag << "> " << name << "\r\n";
}

std::string record_real(double value) { return general_real_text(value); }

// The caption of an item line: the text between the first double quote
// and the next one (or the end); empty without a quote.
std::string item_caption(const std::string& rest)
{
    // For 1 2 "abc" the quotes are at 4 and 8, which gives the 3 characters from position 5. A
    // caption cannot hold a double quote itself, since the next one ends it.
    const auto open = rest.find('"');
    if (open == std::string::npos) return {};
    const auto close = rest.find('"', open + 1);
    return rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

void write_vertex_items(std::ostream& file, int level, const std::vector<TVertex3d>& vertices)
{
    for (const TVertex3d& v : vertices) write_record_field(file, level, vertex_to_text(v));
}

} // namespace

void T3DInfo::WriteText(std::ostream& file, int level, bool)
{
    write_plain_head(file, level, "INFO", text_record_name(*this));
    write_record_end(file, level, "INFO");
}

void T3DLegendItem::WriteText(std::ostream& file, int level, bool)
{
    write_plain_head(file, level, "LEGENDITEM", text_record_name(*this));
    write_record_field(file, level, std::to_string(Value));
    write_record_end(file, level, "LEGENDITEM");
}

// Fields carry no names in this format, so their order is the format. The item values must stay in
// the order in which AddRecord takes them.
void T3DText::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "TEXT", enabled, text_record_name(*this));
    write_record_field(file, level, ::quoted(FontName));
    write_record_field(file, level, bool_to_yn(Wire));
    write_record_field(file, level, record_real(Depth));
    write_record_field(file, level, record_real(Transparency));
    for (const text_item& item : Items) {
        // The object keeps the file's azimuth less 90 degrees.
        const TTextRec& r = item.rec;
        write_record_field(file, level,
                           join_item_values({vertex_to_text(r.position), record_real(r.scaler),
                                             record_real(wrap_degrees(r.azimuth + 90.0)), record_real(r.plunge),
                                             gl_color_to_text(r.color), ::quoted(item.caption)}));
    }
    write_record_end(file, level, "TEXT");
}

void T3DText::AddRecord(const std::string& line, int)
{
    std::string rest = line;
    text_item item;
    // The calls work through rest from the front, so they must stay in the order written by
    // WriteText. Taking 90 from the azimuth undoes what is added there: 0 in the object is 90 in
    // the file.
    item.rec.position = next_strict_vertex(rest);
    item.rec.scaler = static_cast<float>(next_strict_real(rest));
    item.rec.azimuth = static_cast<float>(wrap_degrees(next_strict_real(rest) - 90.0));
    item.rec.plunge = static_cast<float>(wrap_degrees(next_strict_real(rest)));
    item.rec.color = next_item_color(rest);
    item.caption = item_caption(rest);
    // An item without a caption has nothing to draw and is dropped. TBmpText::AddRecord must not
    // do the same.
    if (!item.caption.empty()) Items.push_back(std::move(item));
}

void TBmpText::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "BMPTEXT", enabled, text_record_name(*this));
    write_record_field(file, level, ::quoted(FontName));
    write_record_field(file, level, std::to_string(FontSize));
    write_record_field(file, level, record_real(Transparency));
    write_record_field(file, level, bool_to_yn(LeaderLines));
    // Each item gets its own line, leader ends included, whereas the XML form joins a pair in one
    // element.
    for (const text_item& item : Items)
        write_record_field(file, level,
                           join_item_values({vertex_to_text(item.rec.position), gl_color_to_text(item.rec.color),
                                             ::quoted(item.caption)}));
    write_record_end(file, level, "BMPTEXT");
}

void TBmpText::AddRecord(const std::string& line, int)
{
    std::string rest = line;
    text_item item;
    item.rec.position = next_strict_vertex(rest);
    item.rec.color = next_item_color(rest);
    item.caption = item_caption(rest);
    // Kept even with an empty caption, because that is how the end of a leader line looks.
    // Dropping it would shift every later pair.
    Items.push_back(std::move(item));
}

void T3DBitmap::WriteText(std::ostream& file, int level, bool enabled)
{
    // A clipped bitmap is written as the whole picture.
    write_record_head(file, level, "BITMAP", enabled, text_record_name(*this));
    write_record_field(file, level, ::quoted(std::filesystem::path(ImageName).filename().string()));
    write_record_field(file, level, std::to_string(MaskColor));
    for (const TVertex3d& c : Corners) write_record_field(file, level, vertex_to_text(c));
    write_record_end(file, level, "BITMAP");
}

void T3DBillboard::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "BILLBOARD", enabled, text_record_name(*this));
    write_record_field(file, level, ::quoted(std::filesystem::path(ImageName).filename().string()));
    write_record_field(file, level, std::to_string(MaskColor));
    write_record_field(file, level, record_real(Width));
    write_record_field(file, level, vertex_to_text(Upper));
    write_record_field(file, level, vertex_to_text(Lower));
    write_record_end(file, level, "BILLBOARD");
}

void T3DLine::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "LINE", enabled, text_record_name(*this));
    write_record_field(file, level, gl_color_to_text(Color));
    write_record_field(file, level, record_real(LineWidth));
    write_record_field(file, level, vertex_to_text(Start));
    write_record_field(file, level, vertex_to_text(End));
    write_record_end(file, level, "LINE");
}

void T3DPolyline::WriteText(std::ostream& file, int level, bool enabled)
{
    // The same tag opens and closes the record, so it is chosen once, from Kind.
    const char* tag = Kind == scene_kind::polygon ? "POLYGON" : Kind == scene_kind::lines ? "LINES" : "POLYLINE";
    write_record_head(file, level, tag, enabled, text_record_name(*this));
    write_record_field(file, level, gl_color_to_text(Color));
    // Polygons carry their opacity where lines carry their width.
    write_record_field(file, level, record_real(Kind == scene_kind::polygon ? Transparency : LineWidth));
    write_vertex_items(file, level, Vertices);
    write_record_end(file, level, tag);
}

void T3DPolyline::AddRecord(const std::string& line, int)
{
    std::string rest = line;
    // One vertex for each line, in file order. Nothing derived is updated here; for a polygon,
    // Draw sees that the counts differ and calculates the normals again.
    Vertices.push_back(next_strict_vertex(rest));
}

void T3DTriangle::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "TRIANGLE", enabled, text_record_name(*this));
    write_record_field(file, level, gl_color_to_text(Color));
    write_record_field(file, level, record_real(Transparency));
    for (const TVertex3d& c : Corners) write_record_field(file, level, vertex_to_text(c));
    write_record_end(file, level, "TRIANGLE");
}

void T3DTriangleList::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "TRI_LIST", enabled, text_record_name(*this));
    write_record_field(file, level, gl_color_to_text(Color));
    write_record_field(file, level, record_real(Transparency));
    write_vertex_items(file, level, Vertices);
    write_record_end(file, level, "TRI_LIST");
}

void T3DTriangleList::AddRecord(const std::string& line, int)
{
    std::string rest = line;
    // The longer list no longer matches Normals, so the next Draw calculates them anew.
    Vertices.push_back(next_strict_vertex(rest));
}

void T3DHeightCube::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "HT_CUBE", enabled, text_record_name(*this));
    write_record_field(file, level, gl_color_to_text(Color));
    write_record_field(file, level, record_real(Transparency));
    write_record_field(file, level, record_real(Height));
    // Only the base corners are written. The top is not stored, since Draw derives it from Height.
    for (const TVertex3d& c : Corners) write_record_field(file, level, vertex_to_text(c));
    write_record_end(file, level, "HT_CUBE");
}
