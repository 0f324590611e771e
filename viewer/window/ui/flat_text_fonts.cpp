// The text drawers of the flat scene objects over TGLFont and TGLBmpFont.
#include "viewer/window/ui/flat_text_fonts.h"

#include <map>
#include <memory>
#include <utility>

#include "viewer/scene/flat_objects.h"
#include "viewer/window/ui/gl_fonts.h"

// Fills the scene's two text hooks with lambdas that find a font by its face and depth or size,
// make it on first use and draw with it. A hook called before this has run does not reach these
// fonts.
void install_flat_text_drawers()
{
    flat_text_services& hooks = flat_text_hooks();
    hooks.draw_extruded = [](const std::string& face, float depth, const std::string& text, const TColor4f& colour,
                             const TVertex3d& at, float scale, float azimuth, float plunge) {
        static std::map<std::pair<std::string, float>, std::unique_ptr<TGLFont>> fonts;
        auto& font = fonts[{face, depth}];
        if (!font) font = std::make_unique<TGLFont>(face, depth);
        // The angles change places here: plunge becomes angle 1, the turn about z, and azimuth
        // angle 2, the turn about y.
        font->Draw(text, colour, at.x, at.y, at.z, scale, plunge, azimuth);
    };
    hooks.draw_bitmap = [](const std::string& face, int size, const std::string& text, const TColor4f& colour,
                           const TVertex3d& at) {
        static std::map<std::pair<std::string, int>, std::unique_ptr<TGLBmpFont>> fonts;
        auto& font = fonts[{face, size}];
        if (!font) font = std::make_unique<TGLBmpFont>(face, size);
        font->Draw(text, colour, at.x, at.y, at.z);
    };
}
