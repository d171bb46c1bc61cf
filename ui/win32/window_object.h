#pragma once

#include <windows.h>

// A window of the program keeps the object that owns it on itself (GWLP_USERDATA), and its window
// procedure hands every message to that object.

// The object kept on a window, or none: before WM_NCCREATE and after ForgetWindowObject.
template <class Object>
Object* WindowObject(HWND window) {
  return reinterpret_cast<Object*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

template <class Object>
void KeepWindowObject(HWND window, Object* object) {
  ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
}

// Nothing of the object runs for the window after this: its messages get the system's default
// handling while it goes.
inline void ForgetWindowObject(HWND window) {
  ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

// The window procedure of a class whose windows are objects of Object, as the scratch program has
// it: the object is handed to CreateWindowExA as its creation parameter, and at WM_NCCREATE, the
// first message that carries it, it learns its window (in its member `kHandle`) and is kept on the
// window. Every message from then on goes to its member `kMessage`. Named inside a member of
// Object, both members may be private.
template <class Object, HWND Object::*kHandle, LRESULT (Object::*kMessage)(UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ObjectWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<Object*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    created->*kHandle = window;
    KeepWindowObject(window, created);
  }
  Object* object = WindowObject<Object>(window);
  if (object == nullptr) return ::DefWindowProcA(window, message, wparam, lparam);
  return (object->*kMessage)(message, wparam, lparam);
}
