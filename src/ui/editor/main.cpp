// qvprt: the label editor.
#include "printing/libusb_driver.h"
#include "ui/editor/Application.h"

int main(int argc, char** argv) {
    qvprt::ui::Application app(argc, argv);
    // The driver lives on main's stack, so it outlasts everything Run does.
    qvprt::printing::LibusbDriver driver;
    return app.Run(driver);
}
