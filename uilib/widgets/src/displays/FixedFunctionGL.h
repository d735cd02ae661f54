#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Brivant::JuceBrivantLib
{
/**
    The fixed-function OpenGL calls a three-dimensional display makes, behind an interface so that
    the drawing can be checked without a GPU. The default implementation issues the calls on the
    OpenGL context current on the calling thread.
*/
class FixedFunctionGL
{
public:
    /** Front-face material colours. */
    enum Material
    {
        kAmbient = 0,
        kDiffuse,
        kSpecular
    };

    using Matrix = std::array<float, 16>;

    virtual ~FixedFunctionGL() = default;

    /** True when an OpenGL context is current, so that 2-D drawing on it is possible. */
    virtual bool HasContext() = 0;
    /** Lighting, light 0 and depth test on; colour and depth buffers cleared to opaque black. */
    virtual void BeginFrame() = 0;
    /** Draws image stretched into area of a 2-D context of the root's size on the current context. */
    virtual void DrawImage(const juce::Image& image, juce::Rectangle<int> area, int rootWidth, int rootHeight) = 0;
    /** Loads matrix (column-major) as the projection and the identity as the model-view matrix. */
    virtual void SetProjection(const Matrix& matrix) = 0;
    virtual void SetLightPosition(float x, float y, float z, float w) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void SetMaterial(Material material, float r, float g, float b, float a) = 0;
    virtual void SetShininess(float shininess) = 0;
    virtual void Line(float x0, float y0, float z0, float x1, float y1, float z1) = 0;
    virtual void BeginQuadStrip() = 0;
    virtual void Vertex(float x, float y, float z) = 0;
    virtual void End() = 0;

    /** The calls on the current OpenGL context. */
    static std::unique_ptr<FixedFunctionGL> CreateDefault();

    /** The view matrix that looks from eye at centre with up upwards (identity when eye equals centre). */
    static Matrix LookAt(const std::array<float, 3>& eye, const std::array<float, 3>& centre,
                         const std::array<float, 3>& up);
};
} // namespace Brivant::JuceBrivantLib
