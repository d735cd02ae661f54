/*
 * Issues legacy OpenGL calls on whichever context is current on the calling thread, and builds a
 * view matrix in plain arithmetic that needs no context. BeginFrame sets up the lights and clears
 * the buffers, so it comes before the drawing calls. SetProjection comes before the light and the
 * geometry, because it resets the model-view matrix that both pass through. Vertex calls belong
 * between BeginQuadStrip and End.
 */
#include "displays/FixedFunctionGL.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

namespace Brivant::JuceBrivantLib
{
namespace
{
using Vector = std::array<float, 3>;

Vector Cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Scales v to length 1, or returns false and leaves it untouched when its length is zero or NaN,
// which spares LookAt a division by zero.
bool Normalise(Vector& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f))
        return false;
    for (float& c : v)
        c /= length;
    return true;
}

class JuceFixedFunctionGL : public FixedFunctionGL
{
public:
    bool HasContext() override { return juce::OpenGLContext::getCurrentContext() != nullptr; }

    void BeginFrame() override
    {
        using namespace juce::gl;
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void DrawImage(const juce::Image& image, juce::Rectangle<int> area, int rootWidth, int rootHeight) override
    {
        juce::OpenGLContext* context = juce::OpenGLContext::getCurrentContext();
        if (context == nullptr)
            return;
        std::unique_ptr<juce::LowLevelGraphicsContext> low =
            juce::createOpenGLGraphicsContext(*context, rootWidth, rootHeight);
        if (low == nullptr)
            return;
        // Graphics keeps a reference to the low-level context, so it is declared after it and
        // destroyed before it.
        juce::Graphics g(*low);
        g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                    image.getHeight());
    }

    void SetProjection(const Matrix& matrix) override
    {
        using namespace juce::gl;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(matrix.data());
        // The mode is left on model-view with the identity loaded, so later matrix calls do not
        // alter the projection by accident.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void SetLightPosition(float x, float y, float z, float w) override
    {
        // OpenGL transforms the position by the model-view matrix current at this call. After
        // SetProjection that is the identity, so the numbers are kept as given; w = 0 makes the
        // light directional.
        const GLfloat position[] = {x, y, z, w};
        juce::gl::glLightfv(juce::gl::GL_LIGHT0, juce::gl::GL_POSITION, position);
    }

    void SetLineWidth(float width) override { juce::gl::glLineWidth(width); }

    void SetMaterial(Material material, float r, float g, float b, float a) override
    {
        using namespace juce::gl;
        const GLfloat colour[] = {r, g, b, a};
        const GLenum name = material == kAmbient ? GL_AMBIENT : material == kDiffuse ? GL_DIFFUSE : GL_SPECULAR;
        glMaterialfv(GL_FRONT, name, colour);
    }

    void SetShininess(float shininess) override
    {
        juce::gl::glMaterialf(juce::gl::GL_FRONT, juce::gl::GL_SHININESS, shininess);
    }

    // Opens and closes its own primitive, so it must not be called between BeginQuadStrip and End.
    void Line(float x0, float y0, float z0, float x1, float y1, float z1) override
    {
        using namespace juce::gl;
        glBegin(GL_LINES);
        glVertex3f(x0, y0, z0);
        glVertex3f(x1, y1, z1);
        glEnd();
    }

    void BeginQuadStrip() override { juce::gl::glBegin(juce::gl::GL_QUAD_STRIP); }
    void Vertex(float x, float y, float z) override { juce::gl::glVertex3f(x, y, z); }
    void End() override { juce::gl::glEnd(); }
};
} // namespace

std::unique_ptr<FixedFunctionGL> FixedFunctionGL::CreateDefault()
{
    return std::make_unique<JuceFixedFunctionGL>();
}

FixedFunctionGL::Matrix FixedFunctionGL::LookAt(const std::array<float, 3>& eye, const std::array<float, 3>& centre,
                                                const std::array<float, 3>& up)
{
    Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Vector f{centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    if (!Normalise(f))
        return m;
    // Fails when up is parallel to the view direction, and the identity is returned then as well.
    Vector s = Cross(f, up);
    if (!Normalise(s))
        return m;
    // s and f are perpendicular unit vectors, so u already has length 1.
    const Vector u = Cross(s, f);
    // Rows s, u, -f, then the translation by -eye; stored column by column.
    const Vector rows[3] = {s, u, {-f[0], -f[1], -f[2]}};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[static_cast<size_t>(c * 4 + r)] = rows[r][static_cast<size_t>(c)];
        // For an eye at (0, 0, 5) looking at the origin with up (0, 1, 0), the third row is (0, 0,
        // 1) and entry 14 becomes -5.
        m[static_cast<size_t>(12 + r)] =
            -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
    }
    return m;
}
} // namespace Brivant::JuceBrivantLib
