/*
 * Draws unlit spheres in their own colours on a grey background, with depth testing on.
 */
#include "bench/gl2d/TTest2dFrm.h"

#include <QOpenGLContext>

#include <GL/glu.h>

TTest2dFrm::TTest2dFrm(int frames, int spheresPerFrame)
    : Test2dWindow(Settings{QStringLiteral("Test 2D"), kSlot, frames, spheresPerFrame})
{
}

void TTest2dFrm::GLInit()
{
    glClearColor(0.2f, 0.2f, 0.2f, 0.2f);
    glClearDepth(1.0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
}

void TTest2dFrm::DrawScene()
{
    setCursor(Qt::BlankCursor);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Moves the scene 3.5 units back, inside the perspective's 1 to 100 depth range.
    glTranslatef(0.0f, 0.0f, -3.5f);
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric)
        return;
    DrawSpheres(quadric);
    gluDeleteQuadric(quadric);
}
