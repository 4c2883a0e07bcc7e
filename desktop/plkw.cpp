// plkw.cpp - program entry of the desktop window.
#include "About.h"
#include "Application.h"
#include "StartUp.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    IgnoreWriteSignals();
    TApplication application(argc, argv); // takes Qt's own options out of argv
    application.SetTitle(QString::fromLatin1(ApplicationTitle));
    TForm1 form;
    Form1 = &form;
    AboutBox = new TAboutBox(&form); // hidden until the About command; freed with the window
    if (argc > 1) {
        form.AddEntries(CommandLineEntries(argc, argv));
    }
    form.show();
    return application.exec();
}
