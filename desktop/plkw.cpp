// plkw.cpp - program entry of the desktop window.
#include "About.h"
#include "Application.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.SetTitle(QString::fromLatin1(ApplicationTitle));
    TForm1 form;
    Form1 = &form;
    AboutBox = new TAboutBox(&form); // hidden until the About command; freed with the window
    form.show();
    return application.exec();
}
