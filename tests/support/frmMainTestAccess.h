// Test access to the private members and methods of frmMain, so that suites can call a
// step on its own and look at the state it leaves.
#pragma once

#include "form/frmMain.h"

// Forwards from public static functions to members of a frmMain the caller passes in, and holds no
// state itself. Most accessors return auto&, a reference to the form's own member, so a suite can
// set up state before a step as well as read it afterwards. The reference is good for as long as
// the form lives.
class frmMainTestAccess {
public:
    static auto& DxRoot(frmMain& form) { return form.DxRoot; }
    static auto& Direct3D(frmMain& form) { return form.Direct3D; }
    static auto& Device(frmMain& form) { return form.Device; }
    static auto& Running(frmMain& form) { return form.Running; }
    static auto& QuadVerts(frmMain& form) { return form.QuadVerts; }
    static auto& QuadVerts2(frmMain& form) { return form.QuadVerts2; }
    static auto& TextureTool(frmMain& form) { return form.TextureTool; }
    static auto& HeightMap(frmMain& form) { return form.HeightMap; }
    static auto& NormalMap(frmMain& form) { return form.NormalMap; }
    static auto& ColourMap(frmMain& form) { return form.ColourMap; }
    static auto& LightDir(frmMain& form) { return form.LightDir; }
    static auto& LightMarker(frmMain& form) { return form.LightMarker; }
    static auto& TwoStage(frmMain& form) { return form.TwoStage; }
    // Returned by value, unlike the accessors above: assigning to the result leaves the form's
    // handle as it was.
    static HWND Window(frmMain& form) { return form.Window; }

    static void CreateNormalMap(frmMain& form) { form.CreateNormalMap(); }
    static bool InitialiseGeometry(frmMain& form) { return form.InitialiseGeometry(); }
    // The angle goes through by reference, so the caller's variable shows what the step did to it.
    static void AdvanceLight(frmMain& form, float& angle) { form.AdvanceLight(angle); }
    static void MouseMove(frmMain& form, std::int16_t button, std::int16_t shift, float x, float y) {
        form.MouseMove(button, shift, x, y);
    }
    // Takes whatever argument list frmMain::MakeVertex accepts; a wrong count or type fails to
    // compile here.
    template <typename... Args>
    static ScreenVertex MakeVertex(Args... args) {
        return frmMain::MakeVertex(args...);
    }
    template <typename... Args>
    static ScreenVertex2 MakeVertex2(Args... args) {
        return frmMain::MakeVertex2(args...);
    }
    static ColourWord EncodeVector(const Vector3& direction, float height) {
        return frmMain::EncodeVector(direction, height);
    }
};
