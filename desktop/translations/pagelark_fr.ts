<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>TAboutBox</name>
    <message>
        <source>Copyright © %1 %2</source>
        <translation>Copyright © %1 %2</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Adresse web</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Ferme la fenêtre À propos</translation>
    </message>
    <message>
        <source>Logo frame</source>
        <translation>Cadre du logo</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Exporter des images JPG en fichier PDF</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unexpected error</source>
        <translation>Erreur inattendue</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Exporter des images JPG en fichier PDF</translation>
    </message>
</context>
<context>
    <name>TConversion</name>
    <message>
        <source>cancelled</source>
        <translation>annulée</translation>
    </message>
    <message>
        <source>written</source>
        <translation>écrit</translation>
    </message>
    <message>
        <source>an empty name</source>
        <translation>un nom vide</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>locked by another run</source>
        <translation>verrouillé par une autre exécution</translation>
    </message>
    <message>
        <source>not a JPEG file (it does not begin with FF D8)</source>
        <translation>n’est pas un fichier JPEG (il ne commence pas par FF D8)</translation>
    </message>
    <message>
        <source>no baseline or progressive frame header</source>
        <translation>aucun en-tête de trame de base ou progressif</translation>
    </message>
    <message>
        <source>ends before its frame header</source>
        <translation>se termine avant son en-tête de trame</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>ne peut pas être lu</translation>
    </message>
    <message>
        <source>%1-bit samples; only 8-bit JPEGs can be placed</source>
        <translation>échantillons de %1 bits ; seuls les JPEG 8 bits peuvent être placés</translation>
    </message>
    <message>
        <source>greyscale (1 component); placed only when greyscale JPEGs are accepted</source>
        <translation>niveaux de gris (1 composante) ; placé seulement si les JPEG en niveaux de gris sont acceptés</translation>
    </message>
    <message>
        <source>%1 colour components; only 3 (RGB), 4 (CMYK) or 1 (greyscale) can be placed</source>
        <translation>%1 composantes de couleur ; seules 3 (RVB), 4 (CMJN) ou 1 (niveaux de gris) peuvent être placées</translation>
    </message>
    <message>
        <source>its frame header gives a width or height of 0</source>
        <translation>son en-tête de trame indique une largeur ou une hauteur de 0</translation>
    </message>
    <message>
        <source>changed since it was checked</source>
        <translation>modifié depuis sa vérification</translation>
    </message>
    <message>
        <source>no output file given</source>
        <translation>aucun fichier de sortie indiqué</translation>
    </message>
    <message>
        <source>is one of the pictures</source>
        <extracomment>Said of the target PDF: it is one of the pictures of the list.</extracomment>
        <translation>est l’une des images</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>est un dossier</translation>
    </message>
    <message>
        <source>was replaced by another file while it was being opened</source>
        <translation>a été remplacé par un autre fichier pendant son ouverture</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>ne peut pas être écrit</translation>
    </message>
    <message>
        <source>the document would pass 9,999,999,999 bytes, more than a PDF&apos;s cross-reference table can address</source>
        <translation>le document dépasserait 9 999 999 999 octets, plus que ce que la table des références croisées d’un PDF peut adresser</translation>
    </message>
    <message>
        <source>disk quota exceeded</source>
        <translation>quota de disque dépassé</translation>
    </message>
    <message>
        <source>no space left on the device</source>
        <translation>plus d’espace libre sur le périphérique</translation>
    </message>
    <message>
        <source>the reader went away</source>
        <translation>le lecteur est parti</translation>
    </message>
    <message>
        <source>a write failed</source>
        <translation>une écriture a échoué</translation>
    </message>
    <message>
        <source>could not be completed</source>
        <translation>n’a pas pu être terminé</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>its segments cannot be followed to its end, so its metadata cannot be left out</source>
        <translation>ses segments ne peuvent pas être suivis jusqu’à la fin, donc ses métadonnées ne peuvent pas être omises</translation>
    </message>
    <message>
        <source>a CMYK picture needs its own usable colour profile in PDF/A</source>
        <translation>une image CMJN a besoin de son propre profil de couleur utilisable en PDF/A</translation>
    </message>
    <message>
        <source>a page side below 3 units is not allowed in PDF/A</source>
        <translation>un côté de page inférieur à 3 unités n’est pas autorisé en PDF/A</translation>
    </message>
    <message>
        <source>a page side above 14,400 units is not allowed in PDF/A</source>
        <translation>un côté de page supérieur à 14 400 unités n’est pas autorisé en PDF/A</translation>
    </message>
    <message>
        <source>a picture of 2 GiB or more is not allowed in PDF/A</source>
        <translation>une image de 2 Gio ou plus n’est pas autorisée en PDF/A</translation>
    </message>
    <message>
        <source>a PDF/A document needs at least one page</source>
        <translation>un document PDF/A nécessite au moins une page</translation>
    </message>
    <message>
        <source>more than 8,388,607 objects are not allowed in PDF/A</source>
        <translation>plus de 8 388 607 objets ne sont pas autorisés en PDF/A</translation>
    </message>
    <message>
        <source>a document information text or page label prefix above 32,767 bytes is not allowed in PDF/A</source>
        <translation>un texte d’information du document ou un préfixe d’étiquette de page de plus de 32 767 octets n’est pas autorisé en PDF/A</translation>
    </message>
    <message>
        <source>no EXIF orientation; placed as stored</source>
        <translation>pas d’orientation EXIF ; placée telle qu’enregistrée</translation>
    </message>
    <message>
        <source>invalid EXIF orientation; placed as stored</source>
        <translation>orientation EXIF non valide ; placée telle qu’enregistrée</translation>
    </message>
    <message>
        <source>embedded colour profile does not fit the picture; left out</source>
        <translation>le profil de couleur incorporé ne convient pas à l’image ; omis</translation>
    </message>
    <message>
        <source>its resolution would make the page smaller than 3 points; one pixel per point</source>
        <translation>sa résolution rendrait la page plus petite que 3 points ; un pixel par point</translation>
    </message>
    <message>
        <source>invalid EXIF date; no creation date written</source>
        <translation>date EXIF non valide ; aucune date de création écrite</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at least 3 points</source>
        <translation>les côtés du papier doivent mesurer au moins 3 points</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at most 200 inches</source>
        <translation>les côtés du papier doivent mesurer au plus 200 pouces</translation>
    </message>
    <message>
        <source>the margin leaves less than 1 point for the picture</source>
        <translation>la marge laisse moins de 1 point pour l’image</translation>
    </message>
    <message>
        <source>the resolution must be from 1 to 1000000 dots per inch</source>
        <translation>la résolution doit être comprise entre 1 et 1000000 points par pouce</translation>
    </message>
    <message>
        <source>is a list of names being read</source>
        <translation>est une liste de noms en cours de lecture</translation>
    </message>
    <message>
        <source>a damaged PNG file: its header is invalid</source>
        <translation>un fichier PNG endommagé : son en-tête n’est pas valide</translation>
    </message>
    <message>
        <source>a damaged PNG file: a chunk&apos;s checksum is wrong</source>
        <translation>un fichier PNG endommagé : la somme de contrôle d’un bloc est fausse</translation>
    </message>
    <message>
        <source>a damaged PNG file: it ends before its end chunk</source>
        <translation>un fichier PNG endommagé : il se termine avant son bloc de fin</translation>
    </message>
    <message>
        <source>a damaged PNG file: its palette is missing or invalid</source>
        <translation>un fichier PNG endommagé : sa palette est absente ou non valide</translation>
    </message>
    <message>
        <source>a damaged PNG file: its chunks are out of order</source>
        <translation>un fichier PNG endommagé : ses blocs ne sont pas dans l’ordre</translation>
    </message>
    <message>
        <source>a PNG file with a critical chunk that this program does not know</source>
        <translation>un fichier PNG avec un bloc critique que ce programme ne connaît pas</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data is corrupt</source>
        <translation>un fichier PNG endommagé : ses données de pixels compressées sont corrompues</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data ends early</source>
        <translation>un fichier PNG endommagé : ses données de pixels compressées se terminent trop tôt</translation>
    </message>
    <message>
        <source>a damaged PNG file: its pixel data decompresses to the wrong length</source>
        <translation>un fichier PNG endommagé : ses données de pixels décompressées n’ont pas la bonne longueur</translation>
    </message>
    <message>
        <source>a damaged PNG file: it cannot be decoded</source>
        <translation>un fichier PNG endommagé : il ne peut pas être décodé</translation>
    </message>
    <message>
        <source>more than 65,535 pixels wide or high</source>
        <translation>plus de 65 535 pixels de large ou de haut</translation>
    </message>
    <message>
        <source>its pixel data would take more than 1 GiB</source>
        <translation>ses données de pixels occuperaient plus de 1 Gio</translation>
    </message>
    <message>
        <source>an interlaced picture of more than 256 MiB of pixel data cannot be re-encoded</source>
        <translation>une image entrelacée de plus de 256 Mio de données de pixels ne peut pas être réencodée</translation>
    </message>
    <message>
        <source>the re-encoded pictures would take more than 2 GiB of memory</source>
        <translation>les images réencodées occuperaient plus de 2 Gio de mémoire</translation>
    </message>
    <message>
        <source>a damaged picture</source>
        <translation>une image endommagée</translation>
    </message>
    <message>
        <source>a GIF file; only JPEG and PNG files can be placed</source>
        <translation>un fichier GIF ; seuls les fichiers JPEG et PNG peuvent être placés</translation>
    </message>
    <message>
        <source>not a JPEG or PNG file</source>
        <translation>n’est pas un fichier JPEG ou PNG</translation>
    </message>
    <message>
        <source>interlaced PNG; de-interlaced and compressed again without loss</source>
        <translation>PNG entrelacé ; désentrelacé et recompressé sans perte</translation>
    </message>
    <message>
        <source>PNG with an alpha channel; colour and transparency compressed again apart without loss</source>
        <translation>PNG avec un canal alpha ; couleur et transparence recompressées séparément sans perte</translation>
    </message>
    <message>
        <source>declares colours other than sRGB and has no colour profile; placed as stored</source>
        <translation>déclare des couleurs autres que sRGB et n’a pas de profil de couleur ; placée telle qu’enregistrée</translation>
    </message>
    <message>
        <source>was moved or replaced by another file while the document was written; what is at its name now was left as it is</source>
        <translation>a été déplacé ou remplacé par un autre fichier pendant l’écriture du document ; ce qui porte ce nom maintenant a été laissé tel quel</translation>
    </message>
</context>
<context>
    <name>TExportCommand</name>
    <message>
        <source>Exporting to PDF</source>
        <translation>Exportation en PDF</translation>
    </message>
    <message>
        <source>Export progress</source>
        <translation>Progression de l’exportation</translation>
    </message>
    <message>
        <source>ignored in the kept export options: %1</source>
        <translation>ignoré dans les options d’exportation enregistrées : %1</translation>
    </message>
    <message>
        <source>1 name left out</source>
        <translation>1 nom laissé de côté</translation>
    </message>
    <message numerus="yes">
        <source>%n names left out</source>
        <translation>
            <numerusform>%n nom laissé de côté</numerusform>
            <numerusform>%n noms laissés de côté</numerusform>
        </translation>
    </message>
    <message>
        <source>No JPEG file to export</source>
        <translation>Aucun fichier JPEG à exporter</translation>
    </message>
</context>
<context>
    <name>TExportOptionsBox</name>
    <message>
        <source>Resolution</source>
        <translation>Résolution</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>Marge</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Papier</translation>
    </message>
    <message>
        <source>Resolution: %1</source>
        <translation>Résolution : %1</translation>
    </message>
    <message>
        <source>a number of dots per inch from 1 to 1000000</source>
        <translation>un nombre de points par pouce de 1 à 1000000</translation>
    </message>
    <message>
        <source>Paper: %1</source>
        <translation>Papier : %1</translation>
    </message>
    <message>
        <source>width and height must be numbers from 3 points to 200 inches</source>
        <translation>la largeur et la hauteur doivent être des nombres de 3 points à 200 pouces</translation>
    </message>
    <message>
        <source>Margin: a number of 0 or more</source>
        <translation>Marge : un nombre supérieur ou égal à 0</translation>
    </message>
    <message>
        <source>Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>Date : AAAA-MM-JJ, suivie éventuellement de HH:MM ou HH:MM:SS</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A field of the options dialog, then why its value is refused.</extracomment>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>upright</source>
        <translation>redressées</translation>
    </message>
    <message>
        <source>own resolution</source>
        <translation>résolution propre</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 ppp</translation>
    </message>
    <message>
        <source>fill</source>
        <translation>remplir</translation>
    </message>
    <message>
        <source>margin %1</source>
        <translation>marge %1</translation>
    </message>
    <message>
        <source>greyscale</source>
        <translation>niveaux de gris</translation>
    </message>
    <message>
        <source>colour profiles</source>
        <translation>profils de couleur</translation>
    </message>
    <message>
        <source>no camera data</source>
        <translation>sans données de l’appareil</translation>
    </message>
    <message>
        <source>title</source>
        <translation>titre</translation>
    </message>
    <message>
        <source>author</source>
        <translation>auteur</translation>
    </message>
    <message>
        <source>subject</source>
        <translation>sujet</translation>
    </message>
    <message>
        <source>keywords</source>
        <translation>mots-clés</translation>
    </message>
    <message>
        <source>date from EXIF</source>
        <translation>date EXIF</translation>
    </message>
    <message>
        <source>date %1</source>
        <translation>date %1</translation>
    </message>
    <message>
        <source>Page options: %1</source>
        <extracomment>The kept export options, named at the right end of the status bar.</extracomment>
        <translation>Options de page : %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not %3</source>
        <extracomment>A key of the kept settings file, its value, and what the value must be.</extracomment>
        <translation>%1 : « %2 » n’est pas %3</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos;: %3</source>
        <extracomment>A key of the kept settings file, its value, and why it is refused.</extracomment>
        <translation>%1 : « %2 » : %3</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>true ou false</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <extracomment>The values a kept setting may take: &quot;a, b or c&quot;.</extracomment>
        <translation>%1 ou %2</translation>
    </message>
    <message>
        <source>a date YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>une date AAAA-MM-JJ, suivie éventuellement de HH:MM ou HH:MM:SS</translation>
    </message>
    <message>
        <source>a length from 3 points to 200 inches</source>
        <translation>une longueur de 3 points à 200 pouces</translation>
    </message>
    <message>
        <source>a number of 0 or more</source>
        <translation>un nombre supérieur ou égal à 0</translation>
    </message>
    <message>
        <source>Export options</source>
        <translation>Options d’exportation</translation>
    </message>
    <message>
        <source>Turn pages &amp;upright by their EXIF orientation</source>
        <translation>Re&amp;dresser les pages selon leur orientation EXIF</translation>
    </message>
    <message>
        <source>Upright by EXIF orientation</source>
        <translation>Redresser selon l’orientation EXIF</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Taille de page</translation>
    </message>
    <message>
        <source>One pixel per point</source>
        <translation>Un pixel par point</translation>
    </message>
    <message>
        <source>The image&apos;s own resolution</source>
        <translation>La résolution propre de l’image</translation>
    </message>
    <message>
        <source>Resolution in dpi</source>
        <translation>Résolution en ppp</translation>
    </message>
    <message>
        <source>Resolution in dots per inch</source>
        <translation>Résolution en points par pouce</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>Paper width</source>
        <translation>Largeur du papier</translation>
    </message>
    <message>
        <source>Paper height</source>
        <translation>Hauteur du papier</translation>
    </message>
    <message>
        <source>Paper unit</source>
        <translation>Unité du papier</translation>
    </message>
    <message>
        <source>Picture on the paper</source>
        <translation>Image sur le papier</translation>
    </message>
    <message>
        <source>Whole picture, centred</source>
        <translation>Image entière, centrée</translation>
    </message>
    <message>
        <source>Fill the paper, cut at the edges</source>
        <translation>Remplir le papier, rognée aux bords</translation>
    </message>
    <message>
        <source>Margin unit</source>
        <translation>Unité de la marge</translation>
    </message>
    <message>
        <source>Accept &amp;greyscale JPEGs</source>
        <translation>Accepter les JPEG en &amp;niveaux de gris</translation>
    </message>
    <message>
        <source>Accept greyscale JPEGs</source>
        <translation>Accepter les JPEG en niveaux de gris</translation>
    </message>
    <message>
        <source>Embed colour &amp;profiles</source>
        <translation>Incorporer les &amp;profils de couleur</translation>
    </message>
    <message>
        <source>Embed colour profiles</source>
        <translation>Incorporer les profils de couleur</translation>
    </message>
    <message>
        <source>Leave out camera data and attached &amp;videos</source>
        <translation>Omettre les données de l’appareil et les &amp;vidéos jointes</translation>
    </message>
    <message>
        <source>Leave out camera data and attached videos</source>
        <translation>Omettre les données de l’appareil et les vidéos jointes</translation>
    </message>
    <message>
        <source>PDF/A-2b for ar&amp;chiving</source>
        <translation>PDF/A-2b pour l’ar&amp;chivage</translation>
    </message>
    <message>
        <source>PDF/A-2b for archiving</source>
        <translation>PDF/A-2b pour l’archivage</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Auteur</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Sujet</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Mots-clés</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Date de création</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>From the first picture&apos;s EXIF</source>
        <translation>Depuis l’EXIF de la première image</translation>
    </message>
    <message>
        <source>Given</source>
        <translation>Indiquée</translation>
    </message>
    <message>
        <source>Given creation date</source>
        <translation>Date de création indiquée</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problème</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Boutons</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>Par dé&amp;faut</translation>
    </message>
    <message>
        <source>Page &amp;size:</source>
        <translation>&amp;Taille de page :</translation>
    </message>
    <message>
        <source>&amp;Resolution (dpi):</source>
        <translation>&amp;Résolution (ppp) :</translation>
    </message>
    <message>
        <source>P&amp;aper:</source>
        <translation>P&amp;apier :</translation>
    </message>
    <message>
        <source>x</source>
        <extracomment>&quot;x&quot; as in &quot;210 x 297&quot;: between the custom paper&apos;s width and height.</extracomment>
        <translation>x</translation>
    </message>
    <message>
        <source>Custom paper (&amp;W x H):</source>
        <translation>Papier personnalisé (&amp;L x H) :</translation>
    </message>
    <message>
        <source>Picture on paper (&amp;fit):</source>
        <translation>Image sur le papier (a&amp;justement) :</translation>
    </message>
    <message>
        <source>&amp;Margin:</source>
        <translation>&amp;Marge :</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>T&amp;itre :</translation>
    </message>
    <message>
        <source>Aut&amp;hor:</source>
        <translation>A&amp;uteur :</translation>
    </message>
    <message>
        <source>Su&amp;bject:</source>
        <translation>&amp;Sujet :</translation>
    </message>
    <message>
        <source>&amp;Keywords:</source>
        <translation>M&amp;ots-clés :</translation>
    </message>
    <message>
        <source>Cr&amp;eation date:</source>
        <translation>Dat&amp;e de création :</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>YYYY-MM-DD HH:MM</source>
        <extracomment>The form a given date takes; the letters as the date problems name them.</extracomment>
        <translation>AAAA-MM-JJ HH:MM</translation>
    </message>
</context>
<context>
    <name>TExportRun</name>
    <message>
        <source>Unexpected error !</source>
        <translation>Erreur inattendue !</translation>
    </message>
    <message>
        <source>Done, PDF saved as: %1</source>
        <translation>Terminé, PDF enregistré sous : %1</translation>
    </message>
    <message>
        <source>Can not write to output file !</source>
        <translation>Impossible d’écrire dans le fichier de sortie !</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Exportation annulée</translation>
    </message>
    <message>
        <source>Problem inserting the image !</source>
        <translation>Problème lors de l’insertion de l’image !</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Acrobat Reader File *.pdf|*.pdf</source>
        <translation>Fichier Acrobat Reader *.pdf|*.pdf</translation>
    </message>
    <message>
        <source>Image.pdf</source>
        <extracomment>The file name the Save dialog proposes for the PDF.</extracomment>
        <translation>Image.pdf</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 sur %2</translation>
    </message>
    <message>
        <source>Entry %1</source>
        <translation>Entrée %1</translation>
    </message>
    <message>
        <source> (1 warning)</source>
        <translation> (1 avertissement)</translation>
    </message>
    <message numerus="yes">
        <source> (%n warnings)</source>
        <translation>
            <numerusform> (%n avertissement)</numerusform>
            <numerusform> (%n avertissements)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TImageListFile</name>
    <message>
        <source>The list cannot be saved: entry %1 &quot;%2&quot; holds a line break</source>
        <translation>Impossible d’enregistrer la liste : l’entrée %1 « %2 » contient un saut de ligne</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Impossible de créer le fichier « %1 ». %2</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Erreur d’écriture</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossible d’ouvrir le fichier « %1 ». %2</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Erreur de lecture</translation>
    </message>
</context>
<context>
    <name>TImageListModel</name>
    <message>
        <source>, page %1</source>
        <translation>, page %1</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>Add JPG images to list</source>
        <translation>Ajouter des images JPG à la liste</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Ajouter...</translation>
    </message>
    <message>
        <source>Remove selected image from list</source>
        <translation>Retirer l’image sélectionnée de la liste</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Export images to PDF</source>
        <translation>Exporter les images en PDF</translation>
    </message>
    <message>
        <source>Create...</source>
        <extracomment>Creates the PDF from the list</extracomment>
        <translation>Créer...</translation>
    </message>
    <message>
        <source>Clear all fields</source>
        <extracomment>Hint of Clear: empties the list of images</extracomment>
        <translation>Vider tous les champs</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Empties the list of images</extracomment>
        <translation>Vider</translation>
    </message>
    <message>
        <source>Save images list</source>
        <translation>Enregistrer la liste d’images</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Enregistrer...</translation>
    </message>
    <message>
        <source>Load images list</source>
        <translation>Charger une liste d’images</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Charger...</translation>
    </message>
    <message>
        <source>Image preview</source>
        <translation>Aperçu de l’image</translation>
    </message>
    <message>
        <source>About Pagelark</source>
        <translation>À propos de Pagelark</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>À propos...</translation>
    </message>
    <message>
        <source>Exit Pagelark</source>
        <translation>Quitter Pagelark</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Images list, drag and drop to set order</source>
        <translation>Liste des images, glisser-déposer pour les ordonner</translation>
    </message>
    <message>
        <source>Add images to list</source>
        <translation>Ajouter des images à la liste</translation>
    </message>
    <message>
        <source>Create PDF file</source>
        <translation>Créer un fichier PDF</translation>
    </message>
    <message>
        <source>Save images list to a text file</source>
        <translation>Enregistrer la liste d’images dans un fichier texte</translation>
    </message>
    <message>
        <source>Load images list from a text file</source>
        <translation>Charger une liste d’images depuis un fichier texte</translation>
    </message>
    <message>
        <source>1 Image is ready to export</source>
        <translation>1 image est prête à exporter</translation>
    </message>
    <message numerus="yes">
        <source>%n Images are ready to export</source>
        <translation>
            <numerusform>%n image est prête à exporter</numerusform>
            <numerusform>%n images sont prêtes à exporter</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 Image added</source>
        <extracomment>Appended to the status text when another plkw hands files over.</extracomment>
        <translation>; 1 image ajoutée</translation>
    </message>
    <message numerus="yes">
        <source>; %n Images added</source>
        <translation>
            <numerusform>; %n image ajoutée</numerusform>
            <numerusform>; %n images ajoutées</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 name left out</source>
        <extracomment>Names given (command line, drop) that are not JPEG files the export accepts.</extracomment>
        <translation>; 1 nom laissé de côté</translation>
    </message>
    <message numerus="yes">
        <source>; %n names left out</source>
        <translation>
            <numerusform>; %n nom laissé de côté</numerusform>
            <numerusform>; %n noms laissés de côté</numerusform>
        </translation>
    </message>
    <message>
        <source>Image Preview</source>
        <translation>Aperçu de l’image</translation>
    </message>
    <message>
        <source>Picture of the entry under the pointer</source>
        <translation>Image de l’entrée sous le pointeur</translation>
    </message>
    <message>
        <source>Page options</source>
        <translation>Options de page</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Ignored in the kept export options: </source>
        <translation>Ignoré dans les options d’exportation enregistrées : </translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Placer en premier</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Placer en dernier</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Export options...</source>
        <translation>Options d’exportation...</translation>
    </message>
    <message>
        <source>Open</source>
        <extracomment>Opens the PDF just exported in the desktop&apos;s viewer.</extracomment>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Open the PDF</source>
        <translation>Ouvrir le PDF</translation>
    </message>
    <message>
        <source>Show folder</source>
        <translation>Afficher le dossier</translation>
    </message>
    <message>
        <source>Show the PDF&apos;s folder</source>
        <translation>Afficher le dossier du PDF</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Avertissements</translation>
    </message>
    <message>
        <source>Show the export&apos;s warnings</source>
        <translation>Afficher les avertissements de l’exportation</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commandes</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Images list</source>
        <translation>Liste des images</translation>
    </message>
    <message>
        <source>The selected image</source>
        <translation>L’image sélectionnée</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Select images</source>
        <translation>Sélectionner des images</translation>
    </message>
    <message>
        <source>Save List as</source>
        <translation>Enregistrer la liste sous</translation>
    </message>
    <message>
        <source>Undone: </source>
        <translation>Annulé : </translation>
    </message>
    <message>
        <source>Redone: </source>
        <translation>Rétabli : </translation>
    </message>
    <message>
        <source>Image removed from list</source>
        <translation>Image retirée de la liste</translation>
    </message>
    <message numerus="yes">
        <source>%n Images removed from list</source>
        <translation>
            <numerusform>%n image retirée de la liste</numerusform>
            <numerusform>%n images retirées de la liste</numerusform>
        </translation>
    </message>
    <message>
        <source>Exporting to PDF: </source>
        <translation>Exportation en PDF : </translation>
    </message>
    <message>
        <source>Saving the list: </source>
        <translation>Enregistrement de la liste : </translation>
    </message>
    <message>
        <source>Loading the list: </source>
        <translation>Chargement de la liste : </translation>
    </message>
    <message>
        <source>Saving the list</source>
        <translation>Enregistrement de la liste</translation>
    </message>
    <message>
        <source>Loading the list</source>
        <translation>Chargement de la liste</translation>
    </message>
    <message>
        <source>Export warnings</source>
        <translation>Avertissements de l’exportation</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Images list saved as: </source>
        <translation>Liste d’images enregistrée sous : </translation>
    </message>
    <message>
        <source>Save cancelled</source>
        <translation>Enregistrement annulé</translation>
    </message>
    <message>
        <source>Load cancelled</source>
        <translation>Chargement annulé</translation>
    </message>
    <message>
        <source>Images list loaded</source>
        <translation>Liste d’images chargée</translation>
    </message>
    <message>
        <source>An export is running. Cancel it and close the window?</source>
        <translation>Une exportation est en cours. L’annuler et fermer la fenêtre ?</translation>
    </message>
    <message>
        <source>The list is being saved. Cancel it and close the window?</source>
        <translation>La liste est en cours d’enregistrement. L’annuler et fermer la fenêtre ?</translation>
    </message>
    <message>
        <source>Images as pages, drag and drop to set order</source>
        <translation>Images en pages, glisser-déposer pour les ordonner</translation>
    </message>
    <message>
        <source>Show as list</source>
        <translation>Afficher en liste</translation>
    </message>
    <message>
        <source>Show as pages</source>
        <translation>Afficher en pages</translation>
    </message>
    <message>
        <source>Text Files *.txt|*.txt</source>
        <translation>Fichiers texte *.txt|*.txt</translation>
    </message>
    <message>
        <source>Pictures *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</source>
        <extracomment>The Add dialog&apos;s file type: the name shown, &quot;|&quot;, then the patterns, split by &quot;;&quot;.</extracomment>
        <translation>Images *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</translation>
    </message>
</context>
<context>
    <name>TPageView</name>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>empty picture</source>
        <translation>image vide</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>trop coûteuse à prévisualiser</translation>
    </message>
</context>
<context>
    <name>TPictureLoader</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossible d’ouvrir le fichier « %1 ». %2</translation>
    </message>
    <message>
        <source>Picture file &quot;%1&quot; is not a valid %2 image</source>
        <translation>Le fichier image « %1 » n’est pas une image %2 valide</translation>
    </message>
    <message>
        <source>too large to preview: %1 x %2</source>
        <translation>trop grande pour l’aperçu : %1 x %2</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Extension de fichier image inconnue (.%1)</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>trop coûteuse à prévisualiser</translation>
    </message>
</context>
<context>
    <name>TProgressBox</name>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Progress text</source>
        <translation>Texte de progression</translation>
    </message>
    <message>
        <source>Progress bar</source>
        <translation>Barre de progression</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>plkw</name>
    <message>
        <source>Try &apos;plkw --help&apos;.</source>
        <translation>Essayez « plkw --help » pour plus d’informations.</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>option non reconnue « %1 »</translation>
    </message>
    <message>
        <source>invalid option &apos;%1&apos;</source>
        <translation>option non valide « %1 »</translation>
    </message>
    <message>
        <source>--export needs at least one FILE or FOLDER</source>
        <translation>--export nécessite au moins un FICHIER ou un DOSSIER</translation>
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
        <translation>Utilisation : plkw [OPTION]... [FICHIER|DOSSIER]...
     ou :     plkw --export FICHIER|DOSSIER...
Ouvre la fenêtre de Pagelark, qui rassemble des images JPEG dans une liste et
l’exporte en un seul document PDF, une image par page.

Chaque FICHIER qui est un fichier JPEG accepté par l’exportation devient une
entrée de la liste, dans l’ordre donné ; chaque DOSSIER ajoute ses fichiers .jpg
et .jpeg dans l’ordre des pages. Les autres noms sont laissés de côté, et la
barre d’état indique combien. Si une fenêtre Pagelark est déjà ouverte pour cet
utilisateur (sur le bus de session), les entrées sont ajoutées à la fin de sa
liste et plkw se termine ; si cette fenêtre ne répond pas en 5 secondes, plkw
le signale et se termine avec le code 1.

Avec --export, aucune fenêtre ne s’ouvre : une boîte Enregistrer demande le PDF
cible, les noms sont exportés avec les options d’exportation enregistrées
pendant qu’une petite fenêtre montre la progression, et plkw se termine. Code
de retour : 0 écrit ; 1 l’exportation a échoué ou a été annulée, ou la boîte
Enregistrer a été annulée ; 2 une ligne de commande incorrecte ou aucun fichier
JPEG à exporter.

      --export      exporter les noms en un PDF sans ouvrir la fenêtre
      --new-window  ouvrir une fenêtre à part
      --help        afficher cette aide et quitter
      --version     afficher les informations de version et quitter
      --            fin des options : chaque argument suivant est un nom

Voir plkw(1) pour les commandes, les options d’exportation, le fichier de liste
et les réglages conservés.
</translation>
    </message>
    <message>
        <source>the Pagelark window that runs did not answer within 1 second; the files were not added</source>
        <translation>la fenêtre Pagelark ouverte n’a pas répondu en 1 seconde ; les fichiers n’ont pas été ajoutés</translation>
    </message>
    <message numerus="yes">
        <source>the Pagelark window that runs did not answer within %n seconds; the files were not added</source>
        <translation>
            <numerusform>la fenêtre Pagelark ouverte n’a pas répondu en %n seconde ; les fichiers n’ont pas été ajoutés</numerusform>
            <numerusform>la fenêtre Pagelark ouverte n’a pas répondu en %n secondes ; les fichiers n’ont pas été ajoutés</numerusform>
        </translation>
    </message>
</context>
</TS>
