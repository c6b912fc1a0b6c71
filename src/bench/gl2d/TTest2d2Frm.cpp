/*
 * Draws lit, additively blended spheres. GLInit sets lighting, depth and blend state for each
 * context. Each DrawScene clears, draws, then sets lights 1 to 3, so they act on the following
 * frame. StartTest resets the switches, so every run toggles light 1 from the same start.
 */
#include "bench/gl2d/TTest2d2Frm.h"

#include <QOpenGLContext>

#include <GL/glu.h>

namespace
{

struct LightParameters {
    GLenum light;
    GLfloat ambient[4];
    GLfloat diffuse[4];
    GLfloat position[4]; // w = 1: point lights
};

constexpr LightParameters kLights[] = {
    {GL_LIGHT1, {1.0f, 0.1f, 0.1f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}, {0.0f, 0.0f, -5.4f, 1.0f}},
    {GL_LIGHT2, {0.0f, 0.5f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 2.5f, 0.0f, 1.0f}},
    {GL_LIGHT3, {1.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 2.5f, 0.0f, 1.0f}},
};

void Switch(GLenum light, bool on)
{
    if (on)
        glEnable(light);
    else
        glDisable(light);
}

} // namespace

TTest2d2Frm::TTest2d2Frm(int frames, int spheresPerFrame)
    : Test2dWindow(Settings{QStringLiteral("Test 2D 2"), kSlot, frames, spheresPerFrame})
{
}

void TTest2d2Frm::StartTest(RunContext& context)
{
    // Every run begins with the same switches, whatever the last one ended with.
    switches_ = LightSwitches{};
    Test2dWindow::StartTest(context);
}

void TTest2d2Frm::GLInit()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    // Source alpha against one adds each sphere's colour onto what is already drawn, so
    // overlapping spheres brighten.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // No texture is ever bound, so this changes nothing visible; it stays part of the state.
    glEnable(GL_TEXTURE_2D);
}

void TTest2d2Frm::DrawScene()
{
    setCursor(Qt::BlankCursor);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glTranslatef(0.0f, 0.0f, -3.5f);
    GLUquadric* quadric = gluNewQuadric();
    // Without a quadric nothing is drawn and the lights are not set, so light 1 does not toggle
    // this frame.
    if (!quadric)
        return;
    DrawSpheres(quadric);
    gluDeleteQuadric(quadric);
    // Positions are taken relative to the scene's translation.
    SetLights();
}

void TTest2d2Frm::SetLights()
{
    for (const LightParameters& l : kLights) {
        glLightfv(l.light, GL_AMBIENT, l.ambient);
        glLightfv(l.light, GL_DIFFUSE, l.diffuse);
        glLightfv(l.light, GL_POSITION, l.position);
    }
    // Toggled before use: starting from off, the first call enables light 1 for the second frame,
    // and the next disables it for the third.
    switches_.light1 = !switches_.light1;
    Switch(GL_LIGHT1, switches_.light1);
    Switch(GL_LIGHT2, switches_.light2);
    Switch(GL_LIGHT3, switches_.light3);
    glEnable(GL_LIGHTING);
}
