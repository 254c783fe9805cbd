#pragma once
// TForm: a top-level window and the controls on it. The form owns the
// window; its children are painted on the window's surface and receive the
// window's mouse and keyboard messages through the form.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/ControlCanvas.h"
#include "platform/controls/WinControl.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/Messages.h"

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = unsigned;  // bits 1 << TBorderIcon
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poScreenCenter };

// The result a modal form ends with; mrNone keeps it running.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  std::string ClassName() const override { return "TForm"; }

  // Hides a visible form (running OnHide) and fires OnDestroy; the
  // application calls it before deleting a form, while the derived class and
  // its handlers still exist. Exceptions are reported, never passed on.
  virtual void BeforeDestruction();
  // Fires OnCreate; the application calls it once the form is constructed.
  // An exception is reported in the error box and creation goes on.
  virtual void DoCreate();

  void Show();
  void Close();  // the main form ends the application's loop; others hide
  // Shows the form and runs a message loop until ModalResult is set; the
  // other forms take no input meanwhile. Returns the result; the form hides.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  bool Modal() const { return FModal; }
  // Message boxes and dialogs of our own: their activation is not the
  // application's active form changing, so no OnActivate runs around them.
  void MarkAsDialogBox() { FDialogBox = true; }
  bool DialogBox() const { return FDialogBox; }

  void SetVisible(bool Value) override;
  bool Showing() const override;
  TWindowState WindowState() const { return FWindowState; }
  // Maximised while the form is being shown: the window appears maximised and
  // active at once, so OnActivate runs before the setter returns.
  void SetWindowState(TWindowState Value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  // The client area is the whole window surface: frames and captions are the
  // window manager's, outside it.
  void SetClientWidth(int Value) override { SetWidth(Value); }
  void SetClientHeight(int Value) override { SetHeight(Value); }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TCanvas& Canvas() { return *FCanvas; }

  bool Active() const { return FActive; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  // Moves the keyboard focus to Control (null: to none), sending the focus
  // messages to the control that loses it and the one that gains it.
  void SetActiveControl(TWinControl* Control);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }

  // A native window of another program (or HostRootWindow) for the form to
  // draw into instead of a window of its own; 0 for its own. Set before the
  // form's window exists. The form then takes the host window's place and
  // size, and follows them.
  uint64_t HostWindow() const { return FHostWindow; }
  void SetHostWindow(uint64_t Value) { FHostWindow = Value; }

  HWND Handle() override;
  bool HandleAllocated() const override { return FHandle != nullptr; }
  // The window procedure: routes the window system's messages.
  int32_t WindowProc(TMsg& Msg);

  // Handlers a stored layout may bind by name.
  void RegisterHandler(const std::string& Name, TNotifyEvent Handler) {
    FHandlers.Register(Name, std::move(Handler));
  }
  TEventHandlers* EventHandlers() override { return &FHandlers; }

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent Value) { FOnDestroy = std::move(Value); }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent Value) { FOnHide = std::move(Value); }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }

  void DescribeProperties(TPropertyList& List) override;
  std::vector<TComponent*> LayoutChildren(TComponent& Root) override;
  void PaintWindow(HDC DC) override;

 protected:
  virtual void DoShow();
  virtual void DoHide();
  virtual void Activate();
  virtual void Deactivate();
  void TextChanged() override;

 private:
  void CreateHandle();
  void DestroyHandle();
  void RecreateHandle();
  void ShowWindowNow();
  void HideWindowNow();
  void PlaceOnScreen();
  void PaintNow();
  void RouteMouse(TMsg& Msg);
  void RouteKey(TMsg& Msg);
  void ActivateByWindow(bool Active);
  void WindowResized(TMsg& Msg);
  uint32_t WindowStyle() const;
  uint32_t WindowExStyle() const;
  void FindButtons(const TWinControl& Container, bool Default, TWinControl*& Found) const;
  TControl* MouseTarget(TPoint FormPoint);
  void ReleaseMouseCapture();
  void SelectFirstControl();
  bool NavigationKey(uint16_t Key);
  friend class TControl;
  friend class TWinControl;
  friend class TApplication;
  // A control is hidden, disabled or leaves the form: forget it as focus,
  // capture or pointer target.
  void ControlHidden(TControl* Control);
  // Paints Control now (only Area of it, in its client coordinates, when
  // given): opaque graphic controls straight onto the surface, everything
  // else through an immediate paint of that area.
  void RepaintControl(TControl* Control, const TRect* Area = nullptr);

  HWND FHandle = nullptr;
  uint64_t FHostWindow = 0;
  std::unique_ptr<TControlCanvas> FCanvas;
  TEventHandlers FHandlers;
  TWindowState FWindowState = wsNormal;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  bool FShowing = false;        // inside the showing of the form
  bool FWindowShown = false;
  bool FActive = false;
  bool FKeyPreview = false;
  bool FModal = false;
  bool FDestroyPrepared = false;
  bool FDialogBox = false;
  bool FShownMaximized = false;
  bool FSyncingBounds = false;  // taking the bounds the window system reports
  int FModalResult = mrNone;
  TWinControl* FActiveControl = nullptr;
  TControl* FCaptureControl = nullptr;
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnDestroy;
  TNotifyEvent FOnShow;
  TNotifyEvent FOnHide;
  TNotifyEvent FOnActivate;
  TNotifyEvent FOnDeactivate;
};
