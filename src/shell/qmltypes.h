#pragma once

namespace pennaro {

// Registers the program's QML types, all version 1.0, in a fixed order:
// "an.window" FramelessWindow and NativeWindow; "com.corvane" MarkdownTextEdit,
// MImageItem, FPSText, NewFlickable, FpsAnimation and ScrollAnimation. A type
// whose class has not been written yet is registered as a bare item under
// its name, so that screens using it still load. It also gives the scroll
// item the markdown theme's display scale. Later calls do nothing. Main
// thread.
void RegisterQmlTypes();

} // namespace pennaro
