// The one window of the program and the object that holds all of its state. The whole
// life of the program runs inside its Load handler: set-up, the frame loop, teardown.
// Its methods are defined by subsystem: bump/ (the normal map), scene/ (geometry, light,
// frame), setup/ (Initialise and the textures), app/ (the constructor, the event
// handlers, Load and the teardown); all of them build one library.
#pragma once

#include <cstdint>

#include "common/Boolean.h"
#include "common/ColourWord.h"
#include "common/ResultError.h"
#include "common/Vector3.h"
#include "form/ScreenVertex.h"
#include "gfx/CountedRef.h"
#include "gfx/D3D8.h"
#include "gfx/D3DX8.h"
#include "gfx/Desktop.h"
#include "gfx/DirectX8.h"

class frmMain final : public IWindowEvents {
public:
    // Creates the window, hidden, through the desktop. The desktop and the factory
    // must outlive the form. A window that cannot be made raises a ResultError.
    frmMain(IDesktop& desktop, IDirectXFactory& directX);
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;
    ~frmMain() = default;

    // Prepares everything the frame loop needs, once. True when the loop may run.
    bool Initialise();
    // Draws and presents one frame; a failing device call raises a ResultError.
    void Render();
    // Stops the frame loop at its next test, and does nothing else.
    void Click() override;
    // Shows the window, sets up, runs the frame loop and tears down. Ends the process
    // through the desktop and so never returns.
    [[noreturn]] void Load();
    // The main window's handle, the owner of the program's message boxes.
    HWND MainWindow() const { return Window; }

private:
    friend class frmMainTestAccess;

    // The window's fixed properties: its caption, client size and task-bar entry.
    static WindowDescription MainWindowDescription();

    void CreateNormalMap();
    bool InitialiseGeometry();
    static ScreenVertex MakeVertex(float x, float y, float z, float rhw, ColourWord diffuse, ColourWord specular,
                                   float tu, float tv);
    static ScreenVertex2 MakeVertex2(float x, float y, float z, float rhw, ColourWord diffuse, ColourWord specular,
                                     float tu1, float tv1, float tu2, float tv2);
    static ColourWord EncodeVector(const Vector3& direction, float height);
    // Mouse movement (button and shift states, pointer position) has no effect.
    void MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
    // Moves the light one step along its circle and rewrites LightMarker and LightDir.
    void AdvanceLight(float& LightAngle);
    // Makes HeightMap, ColourMap and NormalMap, in that order; a failure raises.
    void MakeTextures();
    // Shows a capability message, closes the window and ends the process.
    [[noreturn]] void EndForUnsupportedHardware(const char* message);
    // Releases Device, Direct3D and DxRoot and destroys the window, ignoring failures.
    void TearDown();

    // The platform this form runs on, and its window.
    IDesktop& Desktop;
    IDirectXFactory& DirectX;
    HWND Window = nullptr;

    CountedRef<IDirectX8> DxRoot;
    CountedRef<IDirect3D8> Direct3D;
    CountedRef<IDirect3DDevice8> Device;
    Boolean Running = BooleanFalse;
    ScreenVertex QuadVerts[4] = {};
    ScreenVertex2 QuadVerts2[4] = {};
    CountedRef<ID3DX8> TextureTool;
    CountedRef<IDirect3DTexture8> HeightMap;
    CountedRef<IDirect3DTexture8> NormalMap;
    CountedRef<IDirect3DTexture8> ColourMap;
    Vector3 LightDir = {};
    ScreenVertex LightMarker = {};
    Boolean TwoStage = BooleanFalse;
};
