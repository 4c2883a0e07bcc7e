<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>TAboutBox</name>
    <message>
        <source>Copyright © %1 %2</source>
        <translation>Copyright © %1 %2</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Indirizzo web</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Chiude la finestra Informazioni</translation>
    </message>
    <message>
        <source>Logo frame</source>
        <translation>Cornice del logo</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Esporta immagini JPG in un file PDF</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unexpected error</source>
        <translation>Errore imprevisto</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Esporta immagini JPG in un file PDF</translation>
    </message>
</context>
<context>
    <name>TConversion</name>
    <message>
        <source>cancelled</source>
        <translation>annullata</translation>
    </message>
    <message>
        <source>written</source>
        <translation>scritto</translation>
    </message>
    <message>
        <source>an empty name</source>
        <translation>un nome vuoto</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>non può essere aperto</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>non è un file regolare</translation>
    </message>
    <message>
        <source>locked by another run</source>
        <translation>bloccato da un’altra esecuzione</translation>
    </message>
    <message>
        <source>not a JPEG file (it does not begin with FF D8)</source>
        <translation>non è un file JPEG (non inizia con FF D8)</translation>
    </message>
    <message>
        <source>no baseline or progressive frame header</source>
        <translation>nessuna intestazione di frame baseline o progressiva</translation>
    </message>
    <message>
        <source>ends before its frame header</source>
        <translation>termina prima della sua intestazione di frame</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>non può essere letto</translation>
    </message>
    <message>
        <source>%1-bit samples; only 8-bit JPEGs can be placed</source>
        <translation>campioni a %1 bit; si possono inserire solo JPEG a 8 bit</translation>
    </message>
    <message>
        <source>greyscale (1 component); placed only when greyscale JPEGs are accepted</source>
        <translation>scala di grigi (1 componente); inserito solo se i JPEG in scala di grigi sono accettati</translation>
    </message>
    <message>
        <source>%1 colour components; only 3 (RGB), 4 (CMYK) or 1 (greyscale) can be placed</source>
        <translation>%1 componenti di colore; si possono inserire solo 3 (RGB), 4 (CMYK) o 1 (scala di grigi)</translation>
    </message>
    <message>
        <source>its frame header gives a width or height of 0</source>
        <translation>la sua intestazione di frame indica una larghezza o un’altezza pari a 0</translation>
    </message>
    <message>
        <source>changed since it was checked</source>
        <translation>modificato dopo il controllo</translation>
    </message>
    <message>
        <source>no output file given</source>
        <translation>nessun file di uscita indicato</translation>
    </message>
    <message>
        <source>is one of the pictures</source>
        <extracomment>Said of the target PDF: it is one of the pictures of the list.</extracomment>
        <translation>è una delle immagini</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>è una cartella</translation>
    </message>
    <message>
        <source>was replaced by another file while it was being opened</source>
        <translation>è stato sostituito da un altro file durante l’apertura</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>non può essere scritto</translation>
    </message>
    <message>
        <source>the document would pass 9,999,999,999 bytes, more than a PDF&apos;s cross-reference table can address</source>
        <translation>il documento supererebbe 9.999.999.999 byte, più di quanto la tabella dei riferimenti incrociati di un PDF possa indirizzare</translation>
    </message>
    <message>
        <source>disk quota exceeded</source>
        <translation>quota del disco superata</translation>
    </message>
    <message>
        <source>no space left on the device</source>
        <translation>spazio esaurito sul dispositivo</translation>
    </message>
    <message>
        <source>the reader went away</source>
        <translation>il lettore non c’è più</translation>
    </message>
    <message>
        <source>a write failed</source>
        <translation>una scrittura non è riuscita</translation>
    </message>
    <message>
        <source>could not be completed</source>
        <translation>non è stato possibile completarlo</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>memoria insufficiente</translation>
    </message>
    <message>
        <source>its segments cannot be followed to its end, so its metadata cannot be left out</source>
        <translation>i suoi segmenti non si possono seguire fino alla fine, quindi i suoi metadati non possono essere omessi</translation>
    </message>
    <message>
        <source>a CMYK picture needs its own usable colour profile in PDF/A</source>
        <translation>un’immagine CMYK richiede un proprio profilo colore utilizzabile in PDF/A</translation>
    </message>
    <message>
        <source>a page side below 3 units is not allowed in PDF/A</source>
        <translation>un lato di pagina inferiore a 3 unità non è consentito in PDF/A</translation>
    </message>
    <message>
        <source>a page side above 14,400 units is not allowed in PDF/A</source>
        <translation>un lato di pagina superiore a 14.400 unità non è consentito in PDF/A</translation>
    </message>
    <message>
        <source>a picture of 2 GiB or more is not allowed in PDF/A</source>
        <translation>un’immagine di 2 GiB o più non è consentita in PDF/A</translation>
    </message>
    <message>
        <source>a PDF/A document needs at least one page</source>
        <translation>un documento PDF/A richiede almeno una pagina</translation>
    </message>
    <message>
        <source>more than 8,388,607 objects are not allowed in PDF/A</source>
        <translation>più di 8.388.607 oggetti non sono consentiti in PDF/A</translation>
    </message>
    <message>
        <source>a document information text or page label prefix above 32,767 bytes is not allowed in PDF/A</source>
        <translation>un testo di informazioni del documento o un prefisso di etichetta di pagina superiore a 32.767 byte non è consentito in PDF/A</translation>
    </message>
    <message>
        <source>no EXIF orientation; placed as stored</source>
        <translation>nessun orientamento EXIF; inserita come memorizzata</translation>
    </message>
    <message>
        <source>invalid EXIF orientation; placed as stored</source>
        <translation>orientamento EXIF non valido; inserita come memorizzata</translation>
    </message>
    <message>
        <source>embedded colour profile does not fit the picture; left out</source>
        <translation>il profilo colore incorporato non corrisponde all’immagine; omesso</translation>
    </message>
    <message>
        <source>its resolution would make the page smaller than 3 points; one pixel per point</source>
        <translation>la sua risoluzione renderebbe la pagina più piccola di 3 punti; un pixel per punto</translation>
    </message>
    <message>
        <source>invalid EXIF date; no creation date written</source>
        <translation>data EXIF non valida; nessuna data di creazione scritta</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at least 3 points</source>
        <translation>i lati della carta devono misurare almeno 3 punti</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at most 200 inches</source>
        <translation>i lati della carta devono misurare al massimo 200 pollici</translation>
    </message>
    <message>
        <source>the margin leaves less than 1 point for the picture</source>
        <translation>il margine lascia meno di 1 punto per l’immagine</translation>
    </message>
    <message>
        <source>the resolution must be from 1 to 1000000 dots per inch</source>
        <translation>la risoluzione deve essere compresa tra 1 e 1000000 punti per pollice</translation>
    </message>
    <message>
        <source>is a list of names being read</source>
        <translation>è un elenco di nomi in corso di lettura</translation>
    </message>
    <message>
        <source>a damaged PNG file: its header is invalid</source>
        <translation>un file PNG danneggiato: la sua intestazione non è valida</translation>
    </message>
    <message>
        <source>a damaged PNG file: a chunk&apos;s checksum is wrong</source>
        <translation>un file PNG danneggiato: il checksum di un blocco è errato</translation>
    </message>
    <message>
        <source>a damaged PNG file: it ends before its end chunk</source>
        <translation>un file PNG danneggiato: termina prima del suo blocco finale</translation>
    </message>
    <message>
        <source>a damaged PNG file: its palette is missing or invalid</source>
        <translation>un file PNG danneggiato: la sua tavolozza manca o non è valida</translation>
    </message>
    <message>
        <source>a damaged PNG file: its chunks are out of order</source>
        <translation>un file PNG danneggiato: i suoi blocchi non sono in ordine</translation>
    </message>
    <message>
        <source>a PNG file with a critical chunk that this program does not know</source>
        <translation>un file PNG con un blocco critico che questo programma non conosce</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data is corrupt</source>
        <translation>un file PNG danneggiato: i suoi dati dei pixel compressi sono corrotti</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data ends early</source>
        <translation>un file PNG danneggiato: i suoi dati dei pixel compressi terminano troppo presto</translation>
    </message>
    <message>
        <source>a damaged PNG file: its pixel data decompresses to the wrong length</source>
        <translation>un file PNG danneggiato: i suoi dati dei pixel decompressi non hanno la lunghezza giusta</translation>
    </message>
    <message>
        <source>a damaged PNG file: it cannot be decoded</source>
        <translation>un file PNG danneggiato: non può essere decodificato</translation>
    </message>
    <message>
        <source>more than 65,535 pixels wide or high</source>
        <translation>più di 65.535 pixel di larghezza o di altezza</translation>
    </message>
    <message>
        <source>its pixel data would take more than 1 GiB</source>
        <translation>i suoi dati dei pixel occuperebbero più di 1 GiB</translation>
    </message>
    <message>
        <source>an interlaced picture of more than 256 MiB of pixel data cannot be re-encoded</source>
        <translation>un’immagine interlacciata con più di 256 MiB di dati dei pixel non può essere ricodificata</translation>
    </message>
    <message>
        <source>the re-encoded pictures would take more than 2 GiB of memory</source>
        <translation>le immagini ricodificate occuperebbero più di 2 GiB di memoria</translation>
    </message>
    <message>
        <source>a damaged picture</source>
        <translation>un’immagine danneggiata</translation>
    </message>
    <message>
        <source>a GIF file; only JPEG and PNG files can be placed</source>
        <translation>un file GIF; si possono inserire solo file JPEG e PNG</translation>
    </message>
    <message>
        <source>not a JPEG or PNG file</source>
        <translation>non è un file JPEG o PNG</translation>
    </message>
    <message>
        <source>interlaced PNG; de-interlaced and compressed again without loss</source>
        <translation>PNG interlacciato; deinterlacciato e ricompresso senza perdita</translation>
    </message>
    <message>
        <source>PNG with an alpha channel; colour and transparency compressed again apart without loss</source>
        <translation>PNG con canale alfa; colore e trasparenza ricompressi separatamente senza perdita</translation>
    </message>
    <message>
        <source>declares colours other than sRGB and has no colour profile; placed as stored</source>
        <translation>dichiara colori diversi da sRGB e non ha un profilo colore; inserita come memorizzata</translation>
    </message>
    <message>
        <source>was moved or replaced by another file while the document was written; what is at its name now was left as it is</source>
        <translation>è stato spostato o sostituito da un altro file durante la scrittura del documento; ciò che ora ha quel nome è stato lasciato com’è</translation>
    </message>
</context>
<context>
    <name>TExportCommand</name>
    <message>
        <source>Exporting to PDF</source>
        <translation>Esportazione in PDF</translation>
    </message>
    <message>
        <source>Export progress</source>
        <translation>Avanzamento dell’esportazione</translation>
    </message>
    <message>
        <source>ignored in the kept export options: %1</source>
        <translation>ignorato nelle opzioni di esportazione salvate: %1</translation>
    </message>
    <message>
        <source>1 name left out</source>
        <translation>1 nome tralasciato</translation>
    </message>
    <message numerus="yes">
        <source>%n names left out</source>
        <translation>
            <numerusform>%n nome tralasciato</numerusform>
            <numerusform>%n nomi tralasciati</numerusform>
        </translation>
    </message>
    <message>
        <source>No JPEG file to export</source>
        <translation>Nessun file JPEG da esportare</translation>
    </message>
</context>
<context>
    <name>TExportOptionsBox</name>
    <message>
        <source>Resolution</source>
        <translation>Risoluzione</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>Margine</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Carta</translation>
    </message>
    <message>
        <source>Resolution: %1</source>
        <translation>Risoluzione: %1</translation>
    </message>
    <message>
        <source>a number of dots per inch from 1 to 1000000</source>
        <translation>un numero di punti per pollice da 1 a 1000000</translation>
    </message>
    <message>
        <source>Paper: %1</source>
        <translation>Carta: %1</translation>
    </message>
    <message>
        <source>width and height must be numbers from 3 points to 200 inches</source>
        <translation>larghezza e altezza devono essere numeri da 3 punti a 200 pollici</translation>
    </message>
    <message>
        <source>Margin: a number of 0 or more</source>
        <translation>Margine: un numero pari o superiore a 0</translation>
    </message>
    <message>
        <source>Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>Data: AAAA-MM-GG, seguita facoltativamente da HH:MM o HH:MM:SS</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A field of the options dialog, then why its value is refused.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>upright</source>
        <translation>raddrizzate</translation>
    </message>
    <message>
        <source>own resolution</source>
        <translation>risoluzione propria</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>fill</source>
        <translation>riempi</translation>
    </message>
    <message>
        <source>margin %1</source>
        <translation>margine %1</translation>
    </message>
    <message>
        <source>greyscale</source>
        <translation>scala di grigi</translation>
    </message>
    <message>
        <source>colour profiles</source>
        <translation>profili colore</translation>
    </message>
    <message>
        <source>no camera data</source>
        <translation>senza dati della fotocamera</translation>
    </message>
    <message>
        <source>title</source>
        <translation>titolo</translation>
    </message>
    <message>
        <source>author</source>
        <translation>autore</translation>
    </message>
    <message>
        <source>subject</source>
        <translation>oggetto</translation>
    </message>
    <message>
        <source>keywords</source>
        <translation>parole chiave</translation>
    </message>
    <message>
        <source>date from EXIF</source>
        <translation>data da EXIF</translation>
    </message>
    <message>
        <source>date %1</source>
        <translation>data %1</translation>
    </message>
    <message>
        <source>Page options: %1</source>
        <extracomment>The kept export options, named at the right end of the status bar.</extracomment>
        <translation>Opzioni di pagina: %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not %3</source>
        <extracomment>A key of the kept settings file, its value, and what the value must be.</extracomment>
        <translation>%1: «%2» non è %3</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos;: %3</source>
        <extracomment>A key of the kept settings file, its value, and why it is refused.</extracomment>
        <translation>%1: «%2»: %3</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>true o false</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <extracomment>The values a kept setting may take: &quot;a, b or c&quot;.</extracomment>
        <translation>%1 o %2</translation>
    </message>
    <message>
        <source>a date YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>una data AAAA-MM-GG, seguita facoltativamente da HH:MM o HH:MM:SS</translation>
    </message>
    <message>
        <source>a length from 3 points to 200 inches</source>
        <translation>una lunghezza da 3 punti a 200 pollici</translation>
    </message>
    <message>
        <source>a number of 0 or more</source>
        <translation>un numero pari o superiore a 0</translation>
    </message>
    <message>
        <source>Export options</source>
        <translation>Opzioni di esportazione</translation>
    </message>
    <message>
        <source>Turn pages &amp;upright by their EXIF orientation</source>
        <translation>&amp;Raddrizza le pagine secondo l’orientamento EXIF</translation>
    </message>
    <message>
        <source>Upright by EXIF orientation</source>
        <translation>Raddrizza secondo l’orientamento EXIF</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Dimensione pagina</translation>
    </message>
    <message>
        <source>One pixel per point</source>
        <translation>Un pixel per punto</translation>
    </message>
    <message>
        <source>The image&apos;s own resolution</source>
        <translation>La risoluzione propria dell’immagine</translation>
    </message>
    <message>
        <source>Resolution in dpi</source>
        <translation>Risoluzione in dpi</translation>
    </message>
    <message>
        <source>Resolution in dots per inch</source>
        <translation>Risoluzione in punti per pollice</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizzata</translation>
    </message>
    <message>
        <source>Paper width</source>
        <translation>Larghezza della carta</translation>
    </message>
    <message>
        <source>Paper height</source>
        <translation>Altezza della carta</translation>
    </message>
    <message>
        <source>Paper unit</source>
        <translation>Unità della carta</translation>
    </message>
    <message>
        <source>Picture on the paper</source>
        <translation>Immagine sulla carta</translation>
    </message>
    <message>
        <source>Whole picture, centred</source>
        <translation>Immagine intera, centrata</translation>
    </message>
    <message>
        <source>Fill the paper, cut at the edges</source>
        <translation>Riempi la carta, tagliata ai bordi</translation>
    </message>
    <message>
        <source>Margin unit</source>
        <translation>Unità del margine</translation>
    </message>
    <message>
        <source>Accept &amp;greyscale JPEGs</source>
        <translation>Accetta JPEG in scala di &amp;grigi</translation>
    </message>
    <message>
        <source>Accept greyscale JPEGs</source>
        <translation>Accetta JPEG in scala di grigi</translation>
    </message>
    <message>
        <source>Embed colour &amp;profiles</source>
        <translation>Incorpora i pro&amp;fili colore</translation>
    </message>
    <message>
        <source>Embed colour profiles</source>
        <translation>Incorpora i profili colore</translation>
    </message>
    <message>
        <source>Leave out camera data and attached &amp;videos</source>
        <translation>Ometti i dati della fotocamera e i &amp;video allegati</translation>
    </message>
    <message>
        <source>Leave out camera data and attached videos</source>
        <translation>Ometti i dati della fotocamera e i video allegati</translation>
    </message>
    <message>
        <source>PDF/A-2b for ar&amp;chiving</source>
        <translation>PDF/A-2b per l’ar&amp;chiviazione</translation>
    </message>
    <message>
        <source>PDF/A-2b for archiving</source>
        <translation>PDF/A-2b per l’archiviazione</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autore</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Oggetto</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Parole chiave</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Data di creazione</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuna</translation>
    </message>
    <message>
        <source>From the first picture&apos;s EXIF</source>
        <translation>Dall’EXIF della prima immagine</translation>
    </message>
    <message>
        <source>Given</source>
        <translation>Indicata</translation>
    </message>
    <message>
        <source>Given creation date</source>
        <translation>Data di creazione indicata</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problema</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Pulsanti</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>Predefi&amp;niti</translation>
    </message>
    <message>
        <source>Page &amp;size:</source>
        <translation>Dimensione &amp;pagina:</translation>
    </message>
    <message>
        <source>&amp;Resolution (dpi):</source>
        <translation>Ri&amp;soluzione (dpi):</translation>
    </message>
    <message>
        <source>P&amp;aper:</source>
        <translation>C&amp;arta:</translation>
    </message>
    <message>
        <source>x</source>
        <extracomment>&quot;x&quot; as in &quot;210 x 297&quot;: between the custom paper&apos;s width and height.</extracomment>
        <translation>x</translation>
    </message>
    <message>
        <source>Custom paper (&amp;W x H):</source>
        <translation>Carta personalizzata (&amp;L x A):</translation>
    </message>
    <message>
        <source>Picture on paper (&amp;fit):</source>
        <translation>Immagine sulla carta (a&amp;dattamento):</translation>
    </message>
    <message>
        <source>&amp;Margin:</source>
        <translation>&amp;Margine:</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pagine</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>&amp;Titolo:</translation>
    </message>
    <message>
        <source>Aut&amp;hor:</source>
        <translation>A&amp;utore:</translation>
    </message>
    <message>
        <source>Su&amp;bject:</source>
        <translation>&amp;Oggetto:</translation>
    </message>
    <message>
        <source>&amp;Keywords:</source>
        <translation>Parol&amp;e chiave:</translation>
    </message>
    <message>
        <source>Cr&amp;eation date:</source>
        <translation>Data di crea&amp;zione:</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>YYYY-MM-DD HH:MM</source>
        <extracomment>The form a given date takes; the letters as the date problems name them.</extracomment>
        <translation>AAAA-MM-GG HH:MM</translation>
    </message>
</context>
<context>
    <name>TExportRun</name>
    <message>
        <source>Unexpected error !</source>
        <translation>Errore imprevisto!</translation>
    </message>
    <message>
        <source>Done, PDF saved as: %1</source>
        <translation>Fatto, PDF salvato come: %1</translation>
    </message>
    <message>
        <source>Can not write to output file !</source>
        <translation>Impossibile scrivere nel file di uscita!</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Esportazione annullata</translation>
    </message>
    <message>
        <source>Problem inserting the image !</source>
        <translation>Problema durante l’inserimento dell’immagine!</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Salva con nome</translation>
    </message>
    <message>
        <source>Acrobat Reader File *.pdf|*.pdf</source>
        <translation>File di Acrobat Reader *.pdf|*.pdf</translation>
    </message>
    <message>
        <source>Image.pdf</source>
        <extracomment>The file name the Save dialog proposes for the PDF.</extracomment>
        <translation>Immagine.pdf</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Pagina %1 di %2</translation>
    </message>
    <message>
        <source>Entry %1</source>
        <translation>Voce %1</translation>
    </message>
    <message>
        <source> (1 warning)</source>
        <translation> (1 avviso)</translation>
    </message>
    <message numerus="yes">
        <source> (%n warnings)</source>
        <translation>
            <numerusform> (%n avviso)</numerusform>
            <numerusform> (%n avvisi)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TImageListFile</name>
    <message>
        <source>The list cannot be saved: entry %1 &quot;%2&quot; holds a line break</source>
        <translation>Impossibile salvare l’elenco: la voce %1 «%2» contiene un a capo</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Impossibile creare il file «%1». %2</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Errore di scrittura</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossibile aprire il file «%1». %2</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Errore di lettura</translation>
    </message>
</context>
<context>
    <name>TImageListModel</name>
    <message>
        <source>, page %1</source>
        <translation>, pagina %1</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>Add JPG images to list</source>
        <translation>Aggiungi immagini JPG all’elenco</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Aggiungi...</translation>
    </message>
    <message>
        <source>Remove selected image from list</source>
        <translation>Rimuovi l’immagine selezionata dall’elenco</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Export images to PDF</source>
        <translation>Esporta le immagini in PDF</translation>
    </message>
    <message>
        <source>Create...</source>
        <extracomment>Creates the PDF from the list</extracomment>
        <translation>Crea...</translation>
    </message>
    <message>
        <source>Clear all fields</source>
        <extracomment>Hint of Clear: empties the list of images</extracomment>
        <translation>Svuota tutti i campi</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Empties the list of images</extracomment>
        <translation>Svuota</translation>
    </message>
    <message>
        <source>Save images list</source>
        <translation>Salva l’elenco delle immagini</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Salva...</translation>
    </message>
    <message>
        <source>Load images list</source>
        <translation>Carica un elenco di immagini</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Carica...</translation>
    </message>
    <message>
        <source>Image preview</source>
        <translation>Anteprima dell’immagine</translation>
    </message>
    <message>
        <source>About Pagelark</source>
        <translation>Informazioni su Pagelark</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Info...</translation>
    </message>
    <message>
        <source>Exit Pagelark</source>
        <translation>Esci da Pagelark</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Images list, drag and drop to set order</source>
        <translation>Elenco delle immagini, trascina e rilascia per ordinarle</translation>
    </message>
    <message>
        <source>Add images to list</source>
        <translation>Aggiungi immagini all’elenco</translation>
    </message>
    <message>
        <source>Create PDF file</source>
        <translation>Crea un file PDF</translation>
    </message>
    <message>
        <source>Save images list to a text file</source>
        <translation>Salva l’elenco delle immagini in un file di testo</translation>
    </message>
    <message>
        <source>Load images list from a text file</source>
        <translation>Carica un elenco di immagini da un file di testo</translation>
    </message>
    <message>
        <source>1 Image is ready to export</source>
        <translation>1 immagine è pronta per l’esportazione</translation>
    </message>
    <message numerus="yes">
        <source>%n Images are ready to export</source>
        <translation>
            <numerusform>%n immagine è pronta per l’esportazione</numerusform>
            <numerusform>%n immagini sono pronte per l’esportazione</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 Image added</source>
        <extracomment>Appended to the status text when another plkw hands files over.</extracomment>
        <translation>; 1 immagine aggiunta</translation>
    </message>
    <message numerus="yes">
        <source>; %n Images added</source>
        <translation>
            <numerusform>; %n immagine aggiunta</numerusform>
            <numerusform>; %n immagini aggiunte</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 name left out</source>
        <extracomment>Names given (command line, drop) that are not JPEG files the export accepts.</extracomment>
        <translation>; 1 nome tralasciato</translation>
    </message>
    <message numerus="yes">
        <source>; %n names left out</source>
        <translation>
            <numerusform>; %n nome tralasciato</numerusform>
            <numerusform>; %n nomi tralasciati</numerusform>
        </translation>
    </message>
    <message>
        <source>Image Preview</source>
        <translation>Anteprima immagine</translation>
    </message>
    <message>
        <source>Picture of the entry under the pointer</source>
        <translation>Immagine della voce sotto il puntatore</translation>
    </message>
    <message>
        <source>Page options</source>
        <translation>Opzioni di pagina</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>Ignored in the kept export options: </source>
        <translation>Ignorato nelle opzioni di esportazione salvate: </translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Sposta su</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Sposta giù</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Sposta in cima</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Sposta in fondo</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Ripeti</translation>
    </message>
    <message>
        <source>Export options...</source>
        <translation>Opzioni di esportazione...</translation>
    </message>
    <message>
        <source>Open</source>
        <extracomment>Opens the PDF just exported in the desktop&apos;s viewer.</extracomment>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Open the PDF</source>
        <translation>Apri il PDF</translation>
    </message>
    <message>
        <source>Show folder</source>
        <translation>Mostra cartella</translation>
    </message>
    <message>
        <source>Show the PDF&apos;s folder</source>
        <translation>Mostra la cartella del PDF</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Avvisi</translation>
    </message>
    <message>
        <source>Show the export&apos;s warnings</source>
        <translation>Mostra gli avvisi dell’esportazione</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandi</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Immagini</translation>
    </message>
    <message>
        <source>Images list</source>
        <translation>Elenco delle immagini</translation>
    </message>
    <message>
        <source>The selected image</source>
        <translation>L’immagine selezionata</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Select images</source>
        <translation>Seleziona immagini</translation>
    </message>
    <message>
        <source>Save List as</source>
        <translation>Salva l’elenco come</translation>
    </message>
    <message>
        <source>Undone: </source>
        <translation>Annullato: </translation>
    </message>
    <message>
        <source>Redone: </source>
        <translation>Ripetuto: </translation>
    </message>
    <message>
        <source>Image removed from list</source>
        <translation>Immagine rimossa dall’elenco</translation>
    </message>
    <message numerus="yes">
        <source>%n Images removed from list</source>
        <translation>
            <numerusform>%n immagine rimossa dall’elenco</numerusform>
            <numerusform>%n immagini rimosse dall’elenco</numerusform>
        </translation>
    </message>
    <message>
        <source>Exporting to PDF: </source>
        <translation>Esportazione in PDF: </translation>
    </message>
    <message>
        <source>Saving the list: </source>
        <translation>Salvataggio dell’elenco: </translation>
    </message>
    <message>
        <source>Loading the list: </source>
        <translation>Caricamento dell’elenco: </translation>
    </message>
    <message>
        <source>Saving the list</source>
        <translation>Salvataggio dell’elenco</translation>
    </message>
    <message>
        <source>Loading the list</source>
        <translation>Caricamento dell’elenco</translation>
    </message>
    <message>
        <source>Export warnings</source>
        <translation>Avvisi dell’esportazione</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Images list saved as: </source>
        <translation>Elenco delle immagini salvato come: </translation>
    </message>
    <message>
        <source>Save cancelled</source>
        <translation>Salvataggio annullato</translation>
    </message>
    <message>
        <source>Load cancelled</source>
        <translation>Caricamento annullato</translation>
    </message>
    <message>
        <source>Images list loaded</source>
        <translation>Elenco delle immagini caricato</translation>
    </message>
    <message>
        <source>An export is running. Cancel it and close the window?</source>
        <translation>È in corso un’esportazione. Annullarla e chiudere la finestra?</translation>
    </message>
    <message>
        <source>The list is being saved. Cancel it and close the window?</source>
        <translation>L’elenco è in fase di salvataggio. Annullare e chiudere la finestra?</translation>
    </message>
    <message>
        <source>Images as pages, drag and drop to set order</source>
        <translation>Immagini come pagine, trascina e rilascia per ordinarle</translation>
    </message>
    <message>
        <source>Show as list</source>
        <translation>Mostra come elenco</translation>
    </message>
    <message>
        <source>Show as pages</source>
        <translation>Mostra come pagine</translation>
    </message>
    <message>
        <source>Text Files *.txt|*.txt</source>
        <translation>File di testo *.txt|*.txt</translation>
    </message>
    <message>
        <source>Pictures *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</source>
        <extracomment>The Add dialog&apos;s file type: the name shown, &quot;|&quot;, then the patterns, split by &quot;;&quot;.</extracomment>
        <translation>Immagini *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</translation>
    </message>
</context>
<context>
    <name>TPageView</name>
    <message>
        <source>Pages</source>
        <translation>Pagine</translation>
    </message>
    <message>
        <source>empty picture</source>
        <translation>immagine vuota</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>troppo onerosa da visualizzare in anteprima</translation>
    </message>
</context>
<context>
    <name>TPictureLoader</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossibile aprire il file «%1». %2</translation>
    </message>
    <message>
        <source>Picture file &quot;%1&quot; is not a valid %2 image</source>
        <translation>Il file immagine «%1» non è un’immagine %2 valida</translation>
    </message>
    <message>
        <source>too large to preview: %1 x %2</source>
        <translation>troppo grande per l’anteprima: %1 x %2</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Estensione del file immagine sconosciuta (.%1)</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>troppo onerosa da visualizzare in anteprima</translation>
    </message>
</context>
<context>
    <name>TProgressBox</name>
    <message>
        <source>Progress</source>
        <translation>Avanzamento</translation>
    </message>
    <message>
        <source>Progress text</source>
        <translation>Testo di avanzamento</translation>
    </message>
    <message>
        <source>Progress bar</source>
        <translation>Barra di avanzamento</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>plkw</name>
    <message>
        <source>Try &apos;plkw --help&apos;.</source>
        <translation>Provare «plkw --help» per maggiori informazioni.</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>opzione non riconosciuta «%1»</translation>
    </message>
    <message>
        <source>invalid option &apos;%1&apos;</source>
        <translation>opzione non valida «%1»</translation>
    </message>
    <message>
        <source>--export needs at least one FILE or FOLDER</source>
        <translation>--export richiede almeno un FILE o una CARTELLA</translation>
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
        <translation>Uso: plkw [OPZIONE]... [FILE|CARTELLA]...
  o:  plkw --export FILE|CARTELLA...
Apre la finestra di Pagelark, che raccoglie immagini JPEG in un elenco e lo
esporta come un unico documento PDF, un&apos;immagine per pagina.

Ogni FILE che è un file JPEG accettato dall&apos;esportazione diventa una voce
dell&apos;elenco, nell&apos;ordine indicato; ogni CARTELLA aggiunge i suoi file .jpg e
.jpeg in ordine di pagina. Gli altri nomi vengono tralasciati e la barra di
stato indica quanti. Se per questo utente è già aperta una finestra di Pagelark
(sul bus di sessione), le voci vengono aggiunte alla fine del suo elenco e plkw
termina; se quella finestra non risponde entro 5 secondi, plkw lo segnala e
termina con stato 1.

Con --export non si apre alcuna finestra: una finestra Salva chiede il PDF di
destinazione, i nomi vengono esportati con le opzioni di esportazione salvate
mentre una piccola finestra mostra l&apos;avanzamento, e plkw termina. Stato di
uscita: 0 scritto; 1 l&apos;esportazione non è riuscita o è stata annullata, oppure
la finestra Salva è stata annullata; 2 una riga di comando errata o nessun file
JPEG da esportare.

      --export      esporta i nomi in un PDF senza aprire la finestra
      --new-window  apre una finestra propria
      --help        mostra questo aiuto ed esce
      --version     mostra le informazioni sulla versione ed esce
      --            fine delle opzioni: ogni argomento successivo è un nome

Vedere plkw(1) per i comandi, le opzioni di esportazione, il file dell&apos;elenco e
le impostazioni salvate.
</translation>
    </message>
    <message>
        <source>the Pagelark window that runs did not answer within 1 second; the files were not added</source>
        <translation>la finestra di Pagelark in esecuzione non ha risposto entro 1 secondo; i file non sono stati aggiunti</translation>
    </message>
    <message numerus="yes">
        <source>the Pagelark window that runs did not answer within %n seconds; the files were not added</source>
        <translation>
            <numerusform>la finestra di Pagelark in esecuzione non ha risposto entro %n secondo; i file non sono stati aggiunti</numerusform>
            <numerusform>la finestra di Pagelark in esecuzione non ha risposto entro %n secondi; i file non sono stati aggiunti</numerusform>
        </translation>
    </message>
</context>
</TS>
