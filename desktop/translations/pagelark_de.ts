<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>TAboutBox</name>
    <message>
        <source>Copyright © %1 %2</source>
        <translation>Copyright © %1 %2</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Webadresse</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Schließt das Info-Fenster</translation>
    </message>
    <message>
        <source>Logo frame</source>
        <translation>Logo-Rahmen</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>JPG-Bilder als PDF-Datei exportieren</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unexpected error</source>
        <translation>Unerwarteter Fehler</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>JPG-Bilder als PDF-Datei exportieren</translation>
    </message>
</context>
<context>
    <name>TConversion</name>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>written</source>
        <translation>geschrieben</translation>
    </message>
    <message>
        <source>an empty name</source>
        <translation>ein leerer Name</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>locked by another run</source>
        <translation>von einem anderen Lauf gesperrt</translation>
    </message>
    <message>
        <source>not a JPEG file (it does not begin with FF D8)</source>
        <translation>keine JPEG-Datei (sie beginnt nicht mit FF D8)</translation>
    </message>
    <message>
        <source>no baseline or progressive frame header</source>
        <translation>kein Baseline- oder progressiver Frame-Header</translation>
    </message>
    <message>
        <source>ends before its frame header</source>
        <translation>endet vor seinem Frame-Header</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1-bit samples; only 8-bit JPEGs can be placed</source>
        <translation>%1-Bit-Abtastwerte; nur 8-Bit-JPEGs können gesetzt werden</translation>
    </message>
    <message>
        <source>greyscale (1 component); placed only when greyscale JPEGs are accepted</source>
        <translation>Graustufen (1 Komponente); nur gesetzt, wenn Graustufen-JPEGs angenommen werden</translation>
    </message>
    <message>
        <source>%1 colour components; only 3 (RGB), 4 (CMYK) or 1 (greyscale) can be placed</source>
        <translation>%1 Farbkomponenten; nur 3 (RGB), 4 (CMYK) oder 1 (Graustufen) können gesetzt werden</translation>
    </message>
    <message>
        <source>its frame header gives a width or height of 0</source>
        <translation>sein Frame-Header gibt eine Breite oder Höhe von 0 an</translation>
    </message>
    <message>
        <source>changed since it was checked</source>
        <translation>seit der Prüfung geändert</translation>
    </message>
    <message>
        <source>no output file given</source>
        <translation>keine Ausgabedatei angegeben</translation>
    </message>
    <message>
        <source>is one of the pictures</source>
        <extracomment>Said of the target PDF: it is one of the pictures of the list.</extracomment>
        <translation>ist eines der Bilder</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>ist ein Ordner</translation>
    </message>
    <message>
        <source>was replaced by another file while it was being opened</source>
        <translation>wurde beim Öffnen durch eine andere Datei ersetzt</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the document would pass 9,999,999,999 bytes, more than a PDF&apos;s cross-reference table can address</source>
        <translation>das Dokument würde 9.999.999.999 Bytes überschreiten, mehr als die Querverweistabelle eines PDF adressieren kann</translation>
    </message>
    <message>
        <source>disk quota exceeded</source>
        <translation>Speicherkontingent überschritten</translation>
    </message>
    <message>
        <source>no space left on the device</source>
        <translation>kein Platz mehr auf dem Gerät</translation>
    </message>
    <message>
        <source>the reader went away</source>
        <translation>der Leser ist verschwunden</translation>
    </message>
    <message>
        <source>a write failed</source>
        <translation>ein Schreibvorgang ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>could not be completed</source>
        <translation>konnte nicht abgeschlossen werden</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>its segments cannot be followed to its end, so its metadata cannot be left out</source>
        <translation>seine Segmente lassen sich nicht bis zum Ende verfolgen, daher können seine Metadaten nicht weggelassen werden</translation>
    </message>
    <message>
        <source>a CMYK picture needs its own usable colour profile in PDF/A</source>
        <translation>ein CMYK-Bild braucht in PDF/A ein eigenes brauchbares Farbprofil</translation>
    </message>
    <message>
        <source>a page side below 3 units is not allowed in PDF/A</source>
        <translation>eine Seitenlänge unter 3 Einheiten ist in PDF/A nicht erlaubt</translation>
    </message>
    <message>
        <source>a page side above 14,400 units is not allowed in PDF/A</source>
        <translation>eine Seitenlänge über 14.400 Einheiten ist in PDF/A nicht erlaubt</translation>
    </message>
    <message>
        <source>a picture of 2 GiB or more is not allowed in PDF/A</source>
        <translation>ein Bild von 2 GiB oder mehr ist in PDF/A nicht erlaubt</translation>
    </message>
    <message>
        <source>a PDF/A document needs at least one page</source>
        <translation>ein PDF/A-Dokument braucht mindestens eine Seite</translation>
    </message>
    <message>
        <source>more than 8,388,607 objects are not allowed in PDF/A</source>
        <translation>mehr als 8.388.607 Objekte sind in PDF/A nicht erlaubt</translation>
    </message>
    <message>
        <source>a document information text or page label prefix above 32,767 bytes is not allowed in PDF/A</source>
        <translation>ein Dokumentinformationstext oder Seitenbeschriftungspräfix über 32.767 Bytes ist in PDF/A nicht erlaubt</translation>
    </message>
    <message>
        <source>no EXIF orientation; placed as stored</source>
        <translation>keine EXIF-Ausrichtung; gesetzt wie gespeichert</translation>
    </message>
    <message>
        <source>invalid EXIF orientation; placed as stored</source>
        <translation>ungültige EXIF-Ausrichtung; gesetzt wie gespeichert</translation>
    </message>
    <message>
        <source>embedded colour profile does not fit the picture; left out</source>
        <translation>eingebettetes Farbprofil passt nicht zum Bild; weggelassen</translation>
    </message>
    <message>
        <source>its resolution would make the page smaller than 3 points; one pixel per point</source>
        <translation>seine Auflösung würde die Seite kleiner als 3 Punkt machen; ein Pixel pro Punkt</translation>
    </message>
    <message>
        <source>invalid EXIF date; no creation date written</source>
        <translation>ungültiges EXIF-Datum; kein Erstellungsdatum geschrieben</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at least 3 points</source>
        <translation>die Seiten des Papiers müssen mindestens 3 Punkt lang sein</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at most 200 inches</source>
        <translation>die Seiten des Papiers dürfen höchstens 200 Zoll lang sein</translation>
    </message>
    <message>
        <source>the margin leaves less than 1 point for the picture</source>
        <translation>der Rand lässt dem Bild weniger als 1 Punkt</translation>
    </message>
    <message>
        <source>the resolution must be from 1 to 1000000 dots per inch</source>
        <translation>die Auflösung muss zwischen 1 und 1000000 Punkten pro Zoll liegen</translation>
    </message>
    <message>
        <source>is a list of names being read</source>
        <translation>ist eine Namensliste, die gerade gelesen wird</translation>
    </message>
    <message>
        <source>a damaged PNG file: its header is invalid</source>
        <translation>eine beschädigte PNG-Datei: ihr Kopf ist ungültig</translation>
    </message>
    <message>
        <source>a damaged PNG file: a chunk&apos;s checksum is wrong</source>
        <translation>eine beschädigte PNG-Datei: die Prüfsumme eines Blocks ist falsch</translation>
    </message>
    <message>
        <source>a damaged PNG file: it ends before its end chunk</source>
        <translation>eine beschädigte PNG-Datei: sie endet vor ihrem Endblock</translation>
    </message>
    <message>
        <source>a damaged PNG file: its palette is missing or invalid</source>
        <translation>eine beschädigte PNG-Datei: ihre Palette fehlt oder ist ungültig</translation>
    </message>
    <message>
        <source>a damaged PNG file: its chunks are out of order</source>
        <translation>eine beschädigte PNG-Datei: ihre Blöcke sind nicht in der richtigen Reihenfolge</translation>
    </message>
    <message>
        <source>a PNG file with a critical chunk that this program does not know</source>
        <translation>eine PNG-Datei mit einem kritischen Block, den dieses Programm nicht kennt</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data is corrupt</source>
        <translation>eine beschädigte PNG-Datei: ihre komprimierten Pixeldaten sind fehlerhaft</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data ends early</source>
        <translation>eine beschädigte PNG-Datei: ihre komprimierten Pixeldaten enden zu früh</translation>
    </message>
    <message>
        <source>a damaged PNG file: its pixel data decompresses to the wrong length</source>
        <translation>eine beschädigte PNG-Datei: ihre Pixeldaten ergeben entpackt die falsche Länge</translation>
    </message>
    <message>
        <source>a damaged PNG file: it cannot be decoded</source>
        <translation>eine beschädigte PNG-Datei: sie kann nicht dekodiert werden</translation>
    </message>
    <message>
        <source>more than 65,535 pixels wide or high</source>
        <translation>mehr als 65.535 Pixel breit oder hoch</translation>
    </message>
    <message>
        <source>its pixel data would take more than 1 GiB</source>
        <translation>seine Pixeldaten würden mehr als 1 GiB belegen</translation>
    </message>
    <message>
        <source>an interlaced picture of more than 256 MiB of pixel data cannot be re-encoded</source>
        <translation>ein Bild mit Zeilensprung und mehr als 256 MiB Pixeldaten kann nicht neu kodiert werden</translation>
    </message>
    <message>
        <source>the re-encoded pictures would take more than 2 GiB of memory</source>
        <translation>die neu kodierten Bilder würden mehr als 2 GiB Speicher belegen</translation>
    </message>
    <message>
        <source>a damaged picture</source>
        <translation>ein beschädigtes Bild</translation>
    </message>
    <message>
        <source>a GIF file; only JPEG and PNG files can be placed</source>
        <translation>eine GIF-Datei; nur JPEG- und PNG-Dateien können gesetzt werden</translation>
    </message>
    <message>
        <source>not a JPEG or PNG file</source>
        <translation>keine JPEG- oder PNG-Datei</translation>
    </message>
    <message>
        <source>interlaced PNG; de-interlaced and compressed again without loss</source>
        <translation>PNG mit Zeilensprung; ohne Verlust entflochten und neu komprimiert</translation>
    </message>
    <message>
        <source>PNG with an alpha channel; colour and transparency compressed again apart without loss</source>
        <translation>PNG mit Alphakanal; Farbe und Transparenz getrennt ohne Verlust neu komprimiert</translation>
    </message>
    <message>
        <source>declares colours other than sRGB and has no colour profile; placed as stored</source>
        <translation>gibt andere Farben als sRGB an und hat kein Farbprofil; gesetzt wie gespeichert</translation>
    </message>
    <message>
        <source>was moved or replaced by another file while the document was written; what is at its name now was left as it is</source>
        <translation>wurde während des Schreibens durch eine andere Datei verschoben oder ersetzt; was jetzt unter dem Namen steht, bleibt unverändert</translation>
    </message>
</context>
<context>
    <name>TExportCommand</name>
    <message>
        <source>Exporting to PDF</source>
        <translation>Export als PDF</translation>
    </message>
    <message>
        <source>Export progress</source>
        <translation>Exportfortschritt</translation>
    </message>
    <message>
        <source>ignored in the kept export options: %1</source>
        <translation>in den gespeicherten Exportoptionen ignoriert: %1</translation>
    </message>
    <message>
        <source>1 name left out</source>
        <translation>1 Name ausgelassen</translation>
    </message>
    <message numerus="yes">
        <source>%n names left out</source>
        <translation>
            <numerusform>%n Name ausgelassen</numerusform>
            <numerusform>%n Namen ausgelassen</numerusform>
        </translation>
    </message>
    <message>
        <source>No JPEG file to export</source>
        <translation>Keine JPEG-Datei zum Exportieren</translation>
    </message>
</context>
<context>
    <name>TExportOptionsBox</name>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Papier</translation>
    </message>
    <message>
        <source>Resolution: %1</source>
        <translation>Auflösung: %1</translation>
    </message>
    <message>
        <source>a number of dots per inch from 1 to 1000000</source>
        <translation>eine Zahl von Punkten pro Zoll von 1 bis 1000000</translation>
    </message>
    <message>
        <source>Paper: %1</source>
        <translation>Papier: %1</translation>
    </message>
    <message>
        <source>width and height must be numbers from 3 points to 200 inches</source>
        <translation>Breite und Höhe müssen Zahlen von 3 Punkt bis 200 Zoll sein</translation>
    </message>
    <message>
        <source>Margin: a number of 0 or more</source>
        <translation>Rand: eine Zahl ab 0</translation>
    </message>
    <message>
        <source>Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>Datum: JJJJ-MM-TT, wahlweise gefolgt von HH:MM oder HH:MM:SS</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A field of the options dialog, then why its value is refused.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>upright</source>
        <translation>aufgerichtet</translation>
    </message>
    <message>
        <source>own resolution</source>
        <translation>eigene Auflösung</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>fill</source>
        <translation>füllen</translation>
    </message>
    <message>
        <source>margin %1</source>
        <translation>Rand %1</translation>
    </message>
    <message>
        <source>greyscale</source>
        <translation>Graustufen</translation>
    </message>
    <message>
        <source>colour profiles</source>
        <translation>Farbprofile</translation>
    </message>
    <message>
        <source>no camera data</source>
        <translation>ohne Kameradaten</translation>
    </message>
    <message>
        <source>title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>keywords</source>
        <translation>Stichwörter</translation>
    </message>
    <message>
        <source>date from EXIF</source>
        <translation>Datum aus EXIF</translation>
    </message>
    <message>
        <source>date %1</source>
        <translation>Datum %1</translation>
    </message>
    <message>
        <source>Page options: %1</source>
        <extracomment>The kept export options, named at the right end of the status bar.</extracomment>
        <translation>Seitenoptionen: %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not %3</source>
        <extracomment>A key of the kept settings file, its value, and what the value must be.</extracomment>
        <translation>%1: „%2“ ist nicht %3</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos;: %3</source>
        <extracomment>A key of the kept settings file, its value, and why it is refused.</extracomment>
        <translation>%1: „%2“: %3</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>true oder false</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <extracomment>The values a kept setting may take: &quot;a, b or c&quot;.</extracomment>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>a date YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>ein Datum JJJJ-MM-TT, wahlweise gefolgt von HH:MM oder HH:MM:SS</translation>
    </message>
    <message>
        <source>a length from 3 points to 200 inches</source>
        <translation>eine Länge von 3 Punkt bis 200 Zoll</translation>
    </message>
    <message>
        <source>a number of 0 or more</source>
        <translation>eine Zahl ab 0</translation>
    </message>
    <message>
        <source>Export options</source>
        <translation>Exportoptionen</translation>
    </message>
    <message>
        <source>Turn pages &amp;upright by their EXIF orientation</source>
        <translation>Seiten nach ihrer EXIF-Ausrichtung a&amp;ufrichten</translation>
    </message>
    <message>
        <source>Upright by EXIF orientation</source>
        <translation>Nach EXIF-Ausrichtung aufrichten</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Seitengröße</translation>
    </message>
    <message>
        <source>One pixel per point</source>
        <translation>Ein Pixel pro Punkt</translation>
    </message>
    <message>
        <source>The image&apos;s own resolution</source>
        <translation>Eigene Auflösung des Bildes</translation>
    </message>
    <message>
        <source>Resolution in dpi</source>
        <translation>Auflösung in dpi</translation>
    </message>
    <message>
        <source>Resolution in dots per inch</source>
        <translation>Auflösung in Punkten pro Zoll</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Paper width</source>
        <translation>Papierbreite</translation>
    </message>
    <message>
        <source>Paper height</source>
        <translation>Papierhöhe</translation>
    </message>
    <message>
        <source>Paper unit</source>
        <translation>Papiereinheit</translation>
    </message>
    <message>
        <source>Picture on the paper</source>
        <translation>Bild auf dem Papier</translation>
    </message>
    <message>
        <source>Whole picture, centred</source>
        <translation>Ganzes Bild, zentriert</translation>
    </message>
    <message>
        <source>Fill the paper, cut at the edges</source>
        <translation>Papier füllen, an den Rändern beschnitten</translation>
    </message>
    <message>
        <source>Margin unit</source>
        <translation>Randeinheit</translation>
    </message>
    <message>
        <source>Accept &amp;greyscale JPEGs</source>
        <translation>&amp;Graustufen-JPEGs annehmen</translation>
    </message>
    <message>
        <source>Accept greyscale JPEGs</source>
        <translation>Graustufen-JPEGs annehmen</translation>
    </message>
    <message>
        <source>Embed colour &amp;profiles</source>
        <translation>Farbpr&amp;ofile einbetten</translation>
    </message>
    <message>
        <source>Embed colour profiles</source>
        <translation>Farbprofile einbetten</translation>
    </message>
    <message>
        <source>Leave out camera data and attached &amp;videos</source>
        <translation>Kameradaten und angehängte &amp;Videos weglassen</translation>
    </message>
    <message>
        <source>Leave out camera data and attached videos</source>
        <translation>Kameradaten und angehängte Videos weglassen</translation>
    </message>
    <message>
        <source>PDF/A-2b for ar&amp;chiving</source>
        <translation>PDF/A-2b zur Ar&amp;chivierung</translation>
    </message>
    <message>
        <source>PDF/A-2b for archiving</source>
        <translation>PDF/A-2b zur Archivierung</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Stichwörter</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>From the first picture&apos;s EXIF</source>
        <translation>Aus den EXIF-Daten des ersten Bildes</translation>
    </message>
    <message>
        <source>Given</source>
        <translation>Angegeben</translation>
    </message>
    <message>
        <source>Given creation date</source>
        <translation>Angegebenes Erstellungsdatum</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Schaltflächen</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>Stan&amp;dardwerte</translation>
    </message>
    <message>
        <source>Page &amp;size:</source>
        <translation>&amp;Seitengröße:</translation>
    </message>
    <message>
        <source>&amp;Resolution (dpi):</source>
        <translation>Auf&amp;lösung (dpi):</translation>
    </message>
    <message>
        <source>P&amp;aper:</source>
        <translation>P&amp;apier:</translation>
    </message>
    <message>
        <source>x</source>
        <extracomment>&quot;x&quot; as in &quot;210 x 297&quot;: between the custom paper&apos;s width and height.</extracomment>
        <translation>x</translation>
    </message>
    <message>
        <source>Custom paper (&amp;W x H):</source>
        <translation>Eigenes Papier (B &amp;x H):</translation>
    </message>
    <message>
        <source>Picture on paper (&amp;fit):</source>
        <translation>Bild auf Papier (ein&amp;passen):</translation>
    </message>
    <message>
        <source>&amp;Margin:</source>
        <translation>Ra&amp;nd:</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>&amp;Titel:</translation>
    </message>
    <message>
        <source>Aut&amp;hor:</source>
        <translation>Auto&amp;r:</translation>
    </message>
    <message>
        <source>Su&amp;bject:</source>
        <translation>&amp;Betreff:</translation>
    </message>
    <message>
        <source>&amp;Keywords:</source>
        <translation>Stich&amp;wörter:</translation>
    </message>
    <message>
        <source>Cr&amp;eation date:</source>
        <translation>&amp;Erstellungsdatum:</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>YYYY-MM-DD HH:MM</source>
        <extracomment>The form a given date takes; the letters as the date problems name them.</extracomment>
        <translation>JJJJ-MM-TT HH:MM</translation>
    </message>
</context>
<context>
    <name>TExportRun</name>
    <message>
        <source>Unexpected error !</source>
        <translation>Unerwarteter Fehler!</translation>
    </message>
    <message>
        <source>Done, PDF saved as: %1</source>
        <translation>Fertig, PDF gespeichert als: %1</translation>
    </message>
    <message>
        <source>Can not write to output file !</source>
        <translation>In die Ausgabedatei kann nicht geschrieben werden!</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Export abgebrochen</translation>
    </message>
    <message>
        <source>Problem inserting the image !</source>
        <translation>Problem beim Einfügen des Bildes!</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Acrobat Reader File *.pdf|*.pdf</source>
        <translation>Acrobat-Reader-Datei *.pdf|*.pdf</translation>
    </message>
    <message>
        <source>Image.pdf</source>
        <extracomment>The file name the Save dialog proposes for the PDF.</extracomment>
        <translation>Bild.pdf</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>Entry %1</source>
        <translation>Eintrag %1</translation>
    </message>
    <message>
        <source> (1 warning)</source>
        <translation> (1 Warnung)</translation>
    </message>
    <message numerus="yes">
        <source> (%n warnings)</source>
        <translation>
            <numerusform> (%n Warnung)</numerusform>
            <numerusform> (%n Warnungen)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TImageListFile</name>
    <message>
        <source>The list cannot be saved: entry %1 &quot;%2&quot; holds a line break</source>
        <translation>Die Liste kann nicht gespeichert werden: Eintrag %1 „%2“ enthält einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. %2</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Fehler beim Schreiben</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Fehler beim Lesen</translation>
    </message>
</context>
<context>
    <name>TImageListModel</name>
    <message>
        <source>, page %1</source>
        <translation>, Seite %1</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>Add JPG images to list</source>
        <translation>JPG-Bilder zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Hinzufügen...</translation>
    </message>
    <message>
        <source>Remove selected image from list</source>
        <translation>Ausgewähltes Bild aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Export images to PDF</source>
        <translation>Bilder als PDF exportieren</translation>
    </message>
    <message>
        <source>Create...</source>
        <extracomment>Creates the PDF from the list</extracomment>
        <translation>Erstellen...</translation>
    </message>
    <message>
        <source>Clear all fields</source>
        <extracomment>Hint of Clear: empties the list of images</extracomment>
        <translation>Alle Felder leeren</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Empties the list of images</extracomment>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Save images list</source>
        <translation>Bilderliste speichern</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Load images list</source>
        <translation>Bilderliste laden</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Image preview</source>
        <translation>Bildvorschau</translation>
    </message>
    <message>
        <source>About Pagelark</source>
        <translation>Über Pagelark</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Info...</translation>
    </message>
    <message>
        <source>Exit Pagelark</source>
        <translation>Pagelark beenden</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Images list, drag and drop to set order</source>
        <translation>Bilderliste, Reihenfolge per Ziehen und Ablegen festlegen</translation>
    </message>
    <message>
        <source>Add images to list</source>
        <translation>Bilder zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Create PDF file</source>
        <translation>PDF-Datei erstellen</translation>
    </message>
    <message>
        <source>Save images list to a text file</source>
        <translation>Bilderliste in eine Textdatei speichern</translation>
    </message>
    <message>
        <source>Load images list from a text file</source>
        <translation>Bilderliste aus einer Textdatei laden</translation>
    </message>
    <message>
        <source>1 Image is ready to export</source>
        <translation>1 Bild ist bereit zum Export</translation>
    </message>
    <message numerus="yes">
        <source>%n Images are ready to export</source>
        <translation>
            <numerusform>%n Bild ist bereit zum Export</numerusform>
            <numerusform>%n Bilder sind bereit zum Export</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 Image added</source>
        <extracomment>Appended to the status text when another plkw hands files over.</extracomment>
        <translation>; 1 Bild hinzugefügt</translation>
    </message>
    <message numerus="yes">
        <source>; %n Images added</source>
        <translation>
            <numerusform>; %n Bild hinzugefügt</numerusform>
            <numerusform>; %n Bilder hinzugefügt</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 name left out</source>
        <extracomment>Names given (command line, drop) that are not JPEG files the export accepts.</extracomment>
        <translation>; 1 Name ausgelassen</translation>
    </message>
    <message numerus="yes">
        <source>; %n names left out</source>
        <translation>
            <numerusform>; %n Name ausgelassen</numerusform>
            <numerusform>; %n Namen ausgelassen</numerusform>
        </translation>
    </message>
    <message>
        <source>Image Preview</source>
        <translation>Bildvorschau</translation>
    </message>
    <message>
        <source>Picture of the entry under the pointer</source>
        <translation>Bild des Eintrags unter dem Zeiger</translation>
    </message>
    <message>
        <source>Page options</source>
        <translation>Seitenoptionen</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Ignored in the kept export options: </source>
        <translation>In den gespeicherten Exportoptionen ignoriert: </translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Ganz nach oben</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Ganz nach unten</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Export options...</source>
        <translation>Exportoptionen...</translation>
    </message>
    <message>
        <source>Open</source>
        <extracomment>Opens the PDF just exported in the desktop&apos;s viewer.</extracomment>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open the PDF</source>
        <translation>PDF öffnen</translation>
    </message>
    <message>
        <source>Show folder</source>
        <translation>Ordner zeigen</translation>
    </message>
    <message>
        <source>Show the PDF&apos;s folder</source>
        <translation>Ordner des PDF zeigen</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Warnungen</translation>
    </message>
    <message>
        <source>Show the export&apos;s warnings</source>
        <translation>Warnungen des Exports zeigen</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Images list</source>
        <translation>Bilderliste</translation>
    </message>
    <message>
        <source>The selected image</source>
        <translation>Das ausgewählte Bild</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Select images</source>
        <translation>Bilder auswählen</translation>
    </message>
    <message>
        <source>Save List as</source>
        <translation>Liste speichern unter</translation>
    </message>
    <message>
        <source>Undone: </source>
        <translation>Rückgängig gemacht: </translation>
    </message>
    <message>
        <source>Redone: </source>
        <translation>Wiederholt: </translation>
    </message>
    <message>
        <source>Image removed from list</source>
        <translation>Bild aus der Liste entfernt</translation>
    </message>
    <message numerus="yes">
        <source>%n Images removed from list</source>
        <translation>
            <numerusform>%n Bild aus der Liste entfernt</numerusform>
            <numerusform>%n Bilder aus der Liste entfernt</numerusform>
        </translation>
    </message>
    <message>
        <source>Exporting to PDF: </source>
        <translation>Export als PDF: </translation>
    </message>
    <message>
        <source>Saving the list: </source>
        <translation>Liste wird gespeichert: </translation>
    </message>
    <message>
        <source>Loading the list: </source>
        <translation>Liste wird geladen: </translation>
    </message>
    <message>
        <source>Saving the list</source>
        <translation>Liste wird gespeichert</translation>
    </message>
    <message>
        <source>Loading the list</source>
        <translation>Liste wird geladen</translation>
    </message>
    <message>
        <source>Export warnings</source>
        <translation>Exportwarnungen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Images list saved as: </source>
        <translation>Bilderliste gespeichert als: </translation>
    </message>
    <message>
        <source>Save cancelled</source>
        <translation>Speichern abgebrochen</translation>
    </message>
    <message>
        <source>Load cancelled</source>
        <translation>Laden abgebrochen</translation>
    </message>
    <message>
        <source>Images list loaded</source>
        <translation>Bilderliste geladen</translation>
    </message>
    <message>
        <source>An export is running. Cancel it and close the window?</source>
        <translation>Ein Export läuft. Abbrechen und das Fenster schließen?</translation>
    </message>
    <message>
        <source>The list is being saved. Cancel it and close the window?</source>
        <translation>Die Liste wird gerade gespeichert. Abbrechen und das Fenster schließen?</translation>
    </message>
    <message>
        <source>Images as pages, drag and drop to set order</source>
        <translation>Bilder als Seiten, Reihenfolge per Ziehen und Ablegen festlegen</translation>
    </message>
    <message>
        <source>Show as list</source>
        <translation>Als Liste zeigen</translation>
    </message>
    <message>
        <source>Show as pages</source>
        <translation>Als Seiten zeigen</translation>
    </message>
    <message>
        <source>Text Files *.txt|*.txt</source>
        <translation>Textdateien *.txt|*.txt</translation>
    </message>
    <message>
        <source>Pictures *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</source>
        <extracomment>The Add dialog&apos;s file type: the name shown, &quot;|&quot;, then the patterns, split by &quot;;&quot;.</extracomment>
        <translation>Bilder *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</translation>
    </message>
</context>
<context>
    <name>TPageView</name>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>empty picture</source>
        <translation>leeres Bild</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>zu aufwendig für die Vorschau</translation>
    </message>
</context>
<context>
    <name>TPictureLoader</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Picture file &quot;%1&quot; is not a valid %2 image</source>
        <translation>Die Bilddatei „%1“ ist kein gültiges %2-Bild</translation>
    </message>
    <message>
        <source>too large to preview: %1 x %2</source>
        <translation>zu groß für die Vorschau: %1 x %2</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Unbekannte Bilddateiendung (.%1)</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>zu aufwendig für die Vorschau</translation>
    </message>
</context>
<context>
    <name>TProgressBox</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Progress text</source>
        <translation>Fortschrittstext</translation>
    </message>
    <message>
        <source>Progress bar</source>
        <translation>Fortschrittsbalken</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>plkw</name>
    <message>
        <source>Try &apos;plkw --help&apos;.</source>
        <translation>„plkw --help“ liefert weitere Informationen.</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>invalid option &apos;%1&apos;</source>
        <translation>ungültige Option „%1“</translation>
    </message>
    <message>
        <source>--export needs at least one FILE or FOLDER</source>
        <translation>--export braucht mindestens eine DATEI oder einen ORDNER</translation>
    </message>
    <message>
        <source>Usage: plkw [OPTION]... [FILE|FOLDER]...
  or:  plkw --export FILE|FOLDER...
Open the Pagelark window, which gathers JPEG images into a list and exports it
as one PDF document, one image per page.

Each FILE that is a JPEG file the export accepts becomes an entry of the list, in
the order given; each FOLDER adds its .jpg and .jpeg files in page order. Other
names are left out, and the status bar says how many. When a Pagelark window
already runs for this user (on the session bus), the entries are added at the
end of its list and plkw ends; when that window does not answer within 5
seconds, plkw says so and ends with status 1.

With --export, no window opens: a Save dialog asks for the target PDF, the names
are exported with the kept export options while a small window shows the
progress, and plkw ends. Exit status: 0 written; 1 the export failed or was
cancelled, or the Save dialog was cancelled; 2 a bad command line or no JPEG
file to export.

      --export      export the names to one PDF without opening the window
      --new-window  open a window of its own
      --help        display this help and exit
      --version     output version information and exit
      --            end of options: every later argument is a name

See plkw(1) for the commands, the export options, the list file and the
settings kept.
</source>
        <extracomment>plkw --help. The options&apos; names, FILE and FOLDER stay as they are, and no line is longer than 80 characters.</extracomment>
        <translation>Aufruf: plkw [OPTION]... [DATEI|ORDNER]...
  oder: plkw --export DATEI|ORDNER...
Öffnet das Pagelark-Fenster, das JPEG-Bilder in einer Liste sammelt und sie als
ein PDF-Dokument exportiert, ein Bild pro Seite.

Jede DATEI, die eine vom Export angenommene JPEG-Datei ist, wird ein Eintrag der
Liste, in der angegebenen Reihenfolge; jeder ORDNER fügt seine .jpg- und
.jpeg-Dateien in Seitenreihenfolge hinzu. Andere Namen werden ausgelassen, und
die Statusleiste sagt, wie viele. Läuft für diesen Benutzer bereits ein
Pagelark-Fenster (am Sitzungsbus), werden die Einträge am Ende seiner Liste
angefügt und plkw endet; antwortet dieses Fenster nicht innerhalb von 5
Sekunden, meldet plkw das und endet mit Status 1.

Mit --export öffnet sich kein Fenster: ein Speichern-Dialog fragt nach dem
Ziel-PDF, die Namen werden mit den gespeicherten Exportoptionen exportiert,
während ein kleines Fenster den Fortschritt zeigt, und plkw endet.
Rückgabewert: 0 geschrieben; 1 der Export ist fehlgeschlagen oder wurde
abgebrochen, oder der Speichern-Dialog wurde abgebrochen; 2 eine fehlerhafte
Befehlszeile oder keine JPEG-Datei zum Exportieren.

      --export      die Namen in ein PDF exportieren, ohne Fenster
      --new-window  ein eigenes Fenster öffnen
      --help        diese Hilfe anzeigen und beenden
      --version     Versionsinformation anzeigen und beenden
      --            Ende der Optionen: jedes weitere Argument ist ein Name

Siehe plkw(1) zu den Befehlen, den Exportoptionen, der Listendatei und den
gespeicherten Einstellungen.
</translation>
    </message>
    <message>
        <source>the Pagelark window that runs did not answer within 1 second; the files were not added</source>
        <translation>das laufende Pagelark-Fenster hat nicht innerhalb von 1 Sekunde geantwortet; die Dateien wurden nicht hinzugefügt</translation>
    </message>
    <message numerus="yes">
        <source>the Pagelark window that runs did not answer within %n seconds; the files were not added</source>
        <translation>
            <numerusform>das laufende Pagelark-Fenster hat nicht innerhalb von %n Sekunde geantwortet; die Dateien wurden nicht hinzugefügt</numerusform>
            <numerusform>das laufende Pagelark-Fenster hat nicht innerhalb von %n Sekunden geantwortet; die Dateien wurden nicht hinzugefügt</numerusform>
        </translation>
    </message>
</context>
</TS>
