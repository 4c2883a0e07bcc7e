<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>TAboutBox</name>
    <message>
        <source>Copyright © %1 %2</source>
        <translation>Copyright © %1 %2</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Dirección web</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logotipo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Cierra la ventana Acerca de</translation>
    </message>
    <message>
        <source>Logo frame</source>
        <translation>Marco del logotipo</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Exportar imágenes JPG a un archivo PDF</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unexpected error</source>
        <translation>Error inesperado</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Exportar imágenes JPG a un archivo PDF</translation>
    </message>
</context>
<context>
    <name>TConversion</name>
    <message>
        <source>cancelled</source>
        <translation>cancelada</translation>
    </message>
    <message>
        <source>written</source>
        <translation>escrito</translation>
    </message>
    <message>
        <source>an empty name</source>
        <translation>un nombre vacío</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>no se puede abrir</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>locked by another run</source>
        <translation>bloqueado por otra ejecución</translation>
    </message>
    <message>
        <source>not a JPEG file (it does not begin with FF D8)</source>
        <translation>no es un archivo JPEG (no empieza por FF D8)</translation>
    </message>
    <message>
        <source>no baseline or progressive frame header</source>
        <translation>sin cabecera de trama básica o progresiva</translation>
    </message>
    <message>
        <source>ends before its frame header</source>
        <translation>termina antes de su cabecera de trama</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>no se puede leer</translation>
    </message>
    <message>
        <source>%1-bit samples; only 8-bit JPEGs can be placed</source>
        <translation>muestras de %1 bits; solo se pueden colocar JPEG de 8 bits</translation>
    </message>
    <message>
        <source>greyscale (1 component); placed only when greyscale JPEGs are accepted</source>
        <translation>escala de grises (1 componente); solo se coloca si se aceptan JPEG en escala de grises</translation>
    </message>
    <message>
        <source>%1 colour components; only 3 (RGB), 4 (CMYK) or 1 (greyscale) can be placed</source>
        <translation>%1 componentes de color; solo se pueden colocar 3 (RGB), 4 (CMYK) o 1 (escala de grises)</translation>
    </message>
    <message>
        <source>its frame header gives a width or height of 0</source>
        <translation>su cabecera de trama indica un ancho o alto de 0</translation>
    </message>
    <message>
        <source>changed since it was checked</source>
        <translation>ha cambiado desde que se comprobó</translation>
    </message>
    <message>
        <source>no output file given</source>
        <translation>no se indicó archivo de salida</translation>
    </message>
    <message>
        <source>is one of the pictures</source>
        <extracomment>Said of the target PDF: it is one of the pictures of the list.</extracomment>
        <translation>es una de las imágenes</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>es una carpeta</translation>
    </message>
    <message>
        <source>was replaced by another file while it was being opened</source>
        <translation>fue sustituido por otro archivo mientras se abría</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>no se puede escribir</translation>
    </message>
    <message>
        <source>the document would pass 9,999,999,999 bytes, more than a PDF&apos;s cross-reference table can address</source>
        <translation>el documento superaría los 9.999.999.999 bytes, más de lo que puede direccionar la tabla de referencias cruzadas de un PDF</translation>
    </message>
    <message>
        <source>disk quota exceeded</source>
        <translation>cuota de disco superada</translation>
    </message>
    <message>
        <source>no space left on the device</source>
        <translation>no queda espacio en el dispositivo</translation>
    </message>
    <message>
        <source>the reader went away</source>
        <translation>el lector ya no está</translation>
    </message>
    <message>
        <source>a write failed</source>
        <translation>falló una escritura</translation>
    </message>
    <message>
        <source>could not be completed</source>
        <translation>no se pudo completar</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>memoria insuficiente</translation>
    </message>
    <message>
        <source>its segments cannot be followed to its end, so its metadata cannot be left out</source>
        <translation>sus segmentos no se pueden seguir hasta el final, así que no se pueden omitir sus metadatos</translation>
    </message>
    <message>
        <source>a CMYK picture needs its own usable colour profile in PDF/A</source>
        <translation>una imagen CMYK necesita su propio perfil de color válido en PDF/A</translation>
    </message>
    <message>
        <source>a page side below 3 units is not allowed in PDF/A</source>
        <translation>en PDF/A no se permite un lado de página de menos de 3 unidades</translation>
    </message>
    <message>
        <source>a page side above 14,400 units is not allowed in PDF/A</source>
        <translation>en PDF/A no se permite un lado de página de más de 14.400 unidades</translation>
    </message>
    <message>
        <source>a picture of 2 GiB or more is not allowed in PDF/A</source>
        <translation>en PDF/A no se permite una imagen de 2 GiB o más</translation>
    </message>
    <message>
        <source>a PDF/A document needs at least one page</source>
        <translation>un documento PDF/A necesita al menos una página</translation>
    </message>
    <message>
        <source>more than 8,388,607 objects are not allowed in PDF/A</source>
        <translation>en PDF/A no se permiten más de 8.388.607 objetos</translation>
    </message>
    <message>
        <source>a document information text or page label prefix above 32,767 bytes is not allowed in PDF/A</source>
        <translation>en PDF/A no se permite un texto de información del documento o un prefijo de etiqueta de página de más de 32.767 bytes</translation>
    </message>
    <message>
        <source>no EXIF orientation; placed as stored</source>
        <translation>sin orientación EXIF; colocada tal como está guardada</translation>
    </message>
    <message>
        <source>invalid EXIF orientation; placed as stored</source>
        <translation>orientación EXIF no válida; colocada tal como está guardada</translation>
    </message>
    <message>
        <source>embedded colour profile does not fit the picture; left out</source>
        <translation>el perfil de color incrustado no corresponde a la imagen; omitido</translation>
    </message>
    <message>
        <source>its resolution would make the page smaller than 3 points; one pixel per point</source>
        <translation>su resolución haría la página menor de 3 puntos; un píxel por punto</translation>
    </message>
    <message>
        <source>invalid EXIF date; no creation date written</source>
        <translation>fecha EXIF no válida; no se escribe fecha de creación</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at least 3 points</source>
        <translation>los lados del papel deben medir al menos 3 puntos</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at most 200 inches</source>
        <translation>los lados del papel deben medir como máximo 200 pulgadas</translation>
    </message>
    <message>
        <source>the margin leaves less than 1 point for the picture</source>
        <translation>el margen deja menos de 1 punto para la imagen</translation>
    </message>
    <message>
        <source>the resolution must be from 1 to 1000000 dots per inch</source>
        <translation>la resolución debe ser de 1 a 1000000 puntos por pulgada</translation>
    </message>
    <message>
        <source>is a list of names being read</source>
        <translation>es una lista de nombres que se está leyendo</translation>
    </message>
    <message>
        <source>a damaged PNG file: its header is invalid</source>
        <translation>un archivo PNG dañado: su cabecera no es válida</translation>
    </message>
    <message>
        <source>a damaged PNG file: a chunk&apos;s checksum is wrong</source>
        <translation>un archivo PNG dañado: la suma de comprobación de un bloque es incorrecta</translation>
    </message>
    <message>
        <source>a damaged PNG file: it ends before its end chunk</source>
        <translation>un archivo PNG dañado: termina antes de su bloque final</translation>
    </message>
    <message>
        <source>a damaged PNG file: its palette is missing or invalid</source>
        <translation>un archivo PNG dañado: su paleta falta o no es válida</translation>
    </message>
    <message>
        <source>a damaged PNG file: its chunks are out of order</source>
        <translation>un archivo PNG dañado: sus bloques están desordenados</translation>
    </message>
    <message>
        <source>a PNG file with a critical chunk that this program does not know</source>
        <translation>un archivo PNG con un bloque crítico que este programa no conoce</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data is corrupt</source>
        <translation>un archivo PNG dañado: sus datos de píxeles comprimidos están corruptos</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data ends early</source>
        <translation>un archivo PNG dañado: sus datos de píxeles comprimidos terminan antes de tiempo</translation>
    </message>
    <message>
        <source>a damaged PNG file: its pixel data decompresses to the wrong length</source>
        <translation>un archivo PNG dañado: sus datos de píxeles descomprimidos no tienen la longitud correcta</translation>
    </message>
    <message>
        <source>a damaged PNG file: it cannot be decoded</source>
        <translation>un archivo PNG dañado: no se puede decodificar</translation>
    </message>
    <message>
        <source>more than 65,535 pixels wide or high</source>
        <translation>más de 65.535 píxeles de ancho o de alto</translation>
    </message>
    <message>
        <source>its pixel data would take more than 1 GiB</source>
        <translation>sus datos de píxeles ocuparían más de 1 GiB</translation>
    </message>
    <message>
        <source>an interlaced picture of more than 256 MiB of pixel data cannot be re-encoded</source>
        <translation>una imagen entrelazada de más de 256 MiB de datos de píxeles no se puede recodificar</translation>
    </message>
    <message>
        <source>the re-encoded pictures would take more than 2 GiB of memory</source>
        <translation>las imágenes recodificadas ocuparían más de 2 GiB de memoria</translation>
    </message>
    <message>
        <source>a damaged picture</source>
        <translation>una imagen dañada</translation>
    </message>
    <message>
        <source>a GIF file; only JPEG and PNG files can be placed</source>
        <translation>un archivo GIF; solo se pueden colocar archivos JPEG y PNG</translation>
    </message>
    <message>
        <source>not a JPEG or PNG file</source>
        <translation>no es un archivo JPEG ni PNG</translation>
    </message>
    <message>
        <source>interlaced PNG; de-interlaced and compressed again without loss</source>
        <translation>PNG entrelazado; desentrelazado y comprimido de nuevo sin pérdida</translation>
    </message>
    <message>
        <source>PNG with an alpha channel; colour and transparency compressed again apart without loss</source>
        <translation>PNG con canal alfa; color y transparencia comprimidos de nuevo por separado sin pérdida</translation>
    </message>
    <message>
        <source>declares colours other than sRGB and has no colour profile; placed as stored</source>
        <translation>declara colores distintos de sRGB y no tiene perfil de color; colocada tal como está guardada</translation>
    </message>
    <message>
        <source>was moved or replaced by another file while the document was written; what is at its name now was left as it is</source>
        <translation>otro archivo lo movió o reemplazó mientras se escribía el documento; lo que ahora lleva ese nombre se ha dejado como está</translation>
    </message>
</context>
<context>
    <name>TExportCommand</name>
    <message>
        <source>Exporting to PDF</source>
        <translation>Exportando a PDF</translation>
    </message>
    <message>
        <source>Export progress</source>
        <translation>Progreso de la exportación</translation>
    </message>
    <message>
        <source>ignored in the kept export options: %1</source>
        <translation>ignorado en las opciones de exportación guardadas: %1</translation>
    </message>
    <message>
        <source>1 name left out</source>
        <translation>1 nombre omitido</translation>
    </message>
    <message numerus="yes">
        <source>%n names left out</source>
        <translation>
            <numerusform>%n nombre omitido</numerusform>
            <numerusform>%n nombres omitidos</numerusform>
        </translation>
    </message>
    <message>
        <source>No JPEG file to export</source>
        <translation>Ningún archivo JPEG para exportar</translation>
    </message>
</context>
<context>
    <name>TExportOptionsBox</name>
    <message>
        <source>Resolution</source>
        <translation>Resolución</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>Margen</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Papel</translation>
    </message>
    <message>
        <source>Resolution: %1</source>
        <translation>Resolución: %1</translation>
    </message>
    <message>
        <source>a number of dots per inch from 1 to 1000000</source>
        <translation>un número de puntos por pulgada de 1 a 1000000</translation>
    </message>
    <message>
        <source>Paper: %1</source>
        <translation>Papel: %1</translation>
    </message>
    <message>
        <source>width and height must be numbers from 3 points to 200 inches</source>
        <translation>el ancho y el alto deben ser números de 3 puntos a 200 pulgadas</translation>
    </message>
    <message>
        <source>Margin: a number of 0 or more</source>
        <translation>Margen: un número igual o mayor que 0</translation>
    </message>
    <message>
        <source>Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>Fecha: AAAA-MM-DD, seguida opcionalmente de HH:MM o HH:MM:SS</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A field of the options dialog, then why its value is refused.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>upright</source>
        <translation>enderezadas</translation>
    </message>
    <message>
        <source>own resolution</source>
        <translation>resolución propia</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 ppp</translation>
    </message>
    <message>
        <source>fill</source>
        <translation>rellenar</translation>
    </message>
    <message>
        <source>margin %1</source>
        <translation>margen %1</translation>
    </message>
    <message>
        <source>greyscale</source>
        <translation>escala de grises</translation>
    </message>
    <message>
        <source>colour profiles</source>
        <translation>perfiles de color</translation>
    </message>
    <message>
        <source>no camera data</source>
        <translation>sin datos de cámara</translation>
    </message>
    <message>
        <source>title</source>
        <translation>título</translation>
    </message>
    <message>
        <source>author</source>
        <translation>autor</translation>
    </message>
    <message>
        <source>subject</source>
        <translation>asunto</translation>
    </message>
    <message>
        <source>keywords</source>
        <translation>palabras clave</translation>
    </message>
    <message>
        <source>date from EXIF</source>
        <translation>fecha de EXIF</translation>
    </message>
    <message>
        <source>date %1</source>
        <translation>fecha %1</translation>
    </message>
    <message>
        <source>Page options: %1</source>
        <extracomment>The kept export options, named at the right end of the status bar.</extracomment>
        <translation>Opciones de página: %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not %3</source>
        <extracomment>A key of the kept settings file, its value, and what the value must be.</extracomment>
        <translation>%1: «%2» no es %3</translation>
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
        <translation>una fecha AAAA-MM-DD, seguida opcionalmente de HH:MM o HH:MM:SS</translation>
    </message>
    <message>
        <source>a length from 3 points to 200 inches</source>
        <translation>una longitud de 3 puntos a 200 pulgadas</translation>
    </message>
    <message>
        <source>a number of 0 or more</source>
        <translation>un número igual o mayor que 0</translation>
    </message>
    <message>
        <source>Export options</source>
        <translation>Opciones de exportación</translation>
    </message>
    <message>
        <source>Turn pages &amp;upright by their EXIF orientation</source>
        <translation>&amp;Enderezar las páginas según su orientación EXIF</translation>
    </message>
    <message>
        <source>Upright by EXIF orientation</source>
        <translation>Enderezar según la orientación EXIF</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Tamaño de página</translation>
    </message>
    <message>
        <source>One pixel per point</source>
        <translation>Un píxel por punto</translation>
    </message>
    <message>
        <source>The image&apos;s own resolution</source>
        <translation>La resolución propia de la imagen</translation>
    </message>
    <message>
        <source>Resolution in dpi</source>
        <translation>Resolución en ppp</translation>
    </message>
    <message>
        <source>Resolution in dots per inch</source>
        <translation>Resolución en puntos por pulgada</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>Paper width</source>
        <translation>Ancho del papel</translation>
    </message>
    <message>
        <source>Paper height</source>
        <translation>Alto del papel</translation>
    </message>
    <message>
        <source>Paper unit</source>
        <translation>Unidad del papel</translation>
    </message>
    <message>
        <source>Picture on the paper</source>
        <translation>Imagen en el papel</translation>
    </message>
    <message>
        <source>Whole picture, centred</source>
        <translation>Imagen entera, centrada</translation>
    </message>
    <message>
        <source>Fill the paper, cut at the edges</source>
        <translation>Rellenar el papel, recortada en los bordes</translation>
    </message>
    <message>
        <source>Margin unit</source>
        <translation>Unidad del margen</translation>
    </message>
    <message>
        <source>Accept &amp;greyscale JPEGs</source>
        <translation>Aceptar JPEG en escala de &amp;grises</translation>
    </message>
    <message>
        <source>Accept greyscale JPEGs</source>
        <translation>Aceptar JPEG en escala de grises</translation>
    </message>
    <message>
        <source>Embed colour &amp;profiles</source>
        <translation>Incrustar &amp;perfiles de color</translation>
    </message>
    <message>
        <source>Embed colour profiles</source>
        <translation>Incrustar perfiles de color</translation>
    </message>
    <message>
        <source>Leave out camera data and attached &amp;videos</source>
        <translation>Omitir los datos de la cámara y los &amp;vídeos adjuntos</translation>
    </message>
    <message>
        <source>Leave out camera data and attached videos</source>
        <translation>Omitir los datos de la cámara y los vídeos adjuntos</translation>
    </message>
    <message>
        <source>PDF/A-2b for ar&amp;chiving</source>
        <translation>PDF/A-2b para ar&amp;chivado</translation>
    </message>
    <message>
        <source>PDF/A-2b for archiving</source>
        <translation>PDF/A-2b para archivado</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Asunto</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Palabras clave</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Fecha de creación</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguna</translation>
    </message>
    <message>
        <source>From the first picture&apos;s EXIF</source>
        <translation>Del EXIF de la primera imagen</translation>
    </message>
    <message>
        <source>Given</source>
        <translation>Indicada</translation>
    </message>
    <message>
        <source>Given creation date</source>
        <translation>Fecha de creación indicada</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problema</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Botones</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>Pre&amp;determinados</translation>
    </message>
    <message>
        <source>Page &amp;size:</source>
        <translation>&amp;Tamaño de página:</translation>
    </message>
    <message>
        <source>&amp;Resolution (dpi):</source>
        <translation>&amp;Resolución (ppp):</translation>
    </message>
    <message>
        <source>P&amp;aper:</source>
        <translation>P&amp;apel:</translation>
    </message>
    <message>
        <source>x</source>
        <extracomment>&quot;x&quot; as in &quot;210 x 297&quot;: between the custom paper&apos;s width and height.</extracomment>
        <translation>x</translation>
    </message>
    <message>
        <source>Custom paper (&amp;W x H):</source>
        <translation>Papel personalizado (A&amp;n x Al):</translation>
    </message>
    <message>
        <source>Picture on paper (&amp;fit):</source>
        <translation>Imagen en el papel (a&amp;juste):</translation>
    </message>
    <message>
        <source>&amp;Margin:</source>
        <translation>&amp;Margen:</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>Tít&amp;ulo:</translation>
    </message>
    <message>
        <source>Aut&amp;hor:</source>
        <translation>Aut&amp;or:</translation>
    </message>
    <message>
        <source>Su&amp;bject:</source>
        <translation>A&amp;sunto:</translation>
    </message>
    <message>
        <source>&amp;Keywords:</source>
        <translation>Pa&amp;labras clave:</translation>
    </message>
    <message>
        <source>Cr&amp;eation date:</source>
        <translation>&amp;Fecha de creación:</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>YYYY-MM-DD HH:MM</source>
        <extracomment>The form a given date takes; the letters as the date problems name them.</extracomment>
        <translation>AAAA-MM-DD HH:MM</translation>
    </message>
</context>
<context>
    <name>TExportRun</name>
    <message>
        <source>Unexpected error !</source>
        <translation>¡Error inesperado!</translation>
    </message>
    <message>
        <source>Done, PDF saved as: %1</source>
        <translation>Hecho, PDF guardado como: %1</translation>
    </message>
    <message>
        <source>Can not write to output file !</source>
        <translation>¡No se puede escribir en el archivo de salida!</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Exportación cancelada</translation>
    </message>
    <message>
        <source>Problem inserting the image !</source>
        <translation>¡Problema al insertar la imagen!</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Guardar como</translation>
    </message>
    <message>
        <source>Acrobat Reader File *.pdf|*.pdf</source>
        <translation>Archivo de Acrobat Reader *.pdf|*.pdf</translation>
    </message>
    <message>
        <source>Image.pdf</source>
        <extracomment>The file name the Save dialog proposes for the PDF.</extracomment>
        <translation>Imagen.pdf</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Entry %1</source>
        <translation>Entrada %1</translation>
    </message>
    <message>
        <source> (1 warning)</source>
        <translation> (1 advertencia)</translation>
    </message>
    <message numerus="yes">
        <source> (%n warnings)</source>
        <translation>
            <numerusform> (%n advertencia)</numerusform>
            <numerusform> (%n advertencias)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TImageListFile</name>
    <message>
        <source>The list cannot be saved: entry %1 &quot;%2&quot; holds a line break</source>
        <translation>No se puede guardar la lista: la entrada %1 «%2» contiene un salto de línea</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>No se puede crear el archivo «%1». %2</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Error de escritura</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>No se puede abrir el archivo «%1». %2</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Error de lectura</translation>
    </message>
</context>
<context>
    <name>TImageListModel</name>
    <message>
        <source>, page %1</source>
        <translation>, página %1</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>Add JPG images to list</source>
        <translation>Añadir imágenes JPG a la lista</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Añadir...</translation>
    </message>
    <message>
        <source>Remove selected image from list</source>
        <translation>Quitar la imagen seleccionada de la lista</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Export images to PDF</source>
        <translation>Exportar las imágenes a PDF</translation>
    </message>
    <message>
        <source>Create...</source>
        <extracomment>Creates the PDF from the list</extracomment>
        <translation>Crear...</translation>
    </message>
    <message>
        <source>Clear all fields</source>
        <extracomment>Hint of Clear: empties the list of images</extracomment>
        <translation>Vaciar todos los campos</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Empties the list of images</extracomment>
        <translation>Vaciar</translation>
    </message>
    <message>
        <source>Save images list</source>
        <translation>Guardar la lista de imágenes</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Guardar...</translation>
    </message>
    <message>
        <source>Load images list</source>
        <translation>Cargar una lista de imágenes</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Cargar...</translation>
    </message>
    <message>
        <source>Image preview</source>
        <translation>Vista previa de la imagen</translation>
    </message>
    <message>
        <source>About Pagelark</source>
        <translation>Acerca de Pagelark</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Acerca de...</translation>
    </message>
    <message>
        <source>Exit Pagelark</source>
        <translation>Salir de Pagelark</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Images list, drag and drop to set order</source>
        <translation>Lista de imágenes; arrastre y suelte para ordenarlas</translation>
    </message>
    <message>
        <source>Add images to list</source>
        <translation>Añadir imágenes a la lista</translation>
    </message>
    <message>
        <source>Create PDF file</source>
        <translation>Crear un archivo PDF</translation>
    </message>
    <message>
        <source>Save images list to a text file</source>
        <translation>Guardar la lista de imágenes en un archivo de texto</translation>
    </message>
    <message>
        <source>Load images list from a text file</source>
        <translation>Cargar una lista de imágenes desde un archivo de texto</translation>
    </message>
    <message>
        <source>1 Image is ready to export</source>
        <translation>1 imagen lista para exportar</translation>
    </message>
    <message numerus="yes">
        <source>%n Images are ready to export</source>
        <translation>
            <numerusform>%n imagen lista para exportar</numerusform>
            <numerusform>%n imágenes listas para exportar</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 Image added</source>
        <extracomment>Appended to the status text when another plkw hands files over.</extracomment>
        <translation>; 1 imagen añadida</translation>
    </message>
    <message numerus="yes">
        <source>; %n Images added</source>
        <translation>
            <numerusform>; %n imagen añadida</numerusform>
            <numerusform>; %n imágenes añadidas</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 name left out</source>
        <extracomment>Names given (command line, drop) that are not JPEG files the export accepts.</extracomment>
        <translation>; 1 nombre omitido</translation>
    </message>
    <message numerus="yes">
        <source>; %n names left out</source>
        <translation>
            <numerusform>; %n nombre omitido</numerusform>
            <numerusform>; %n nombres omitidos</numerusform>
        </translation>
    </message>
    <message>
        <source>Image Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Picture of the entry under the pointer</source>
        <translation>Imagen de la entrada bajo el puntero</translation>
    </message>
    <message>
        <source>Page options</source>
        <translation>Opciones de página</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Ignored in the kept export options: </source>
        <translation>Ignorado en las opciones de exportación guardadas: </translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Subir</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Bajar</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Mover al principio</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Mover al final</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Export options...</source>
        <translation>Opciones de exportación...</translation>
    </message>
    <message>
        <source>Open</source>
        <extracomment>Opens the PDF just exported in the desktop&apos;s viewer.</extracomment>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Open the PDF</source>
        <translation>Abrir el PDF</translation>
    </message>
    <message>
        <source>Show folder</source>
        <translation>Mostrar carpeta</translation>
    </message>
    <message>
        <source>Show the PDF&apos;s folder</source>
        <translation>Mostrar la carpeta del PDF</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Advertencias</translation>
    </message>
    <message>
        <source>Show the export&apos;s warnings</source>
        <translation>Mostrar las advertencias de la exportación</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Órdenes</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Imágenes</translation>
    </message>
    <message>
        <source>Images list</source>
        <translation>Lista de imágenes</translation>
    </message>
    <message>
        <source>The selected image</source>
        <translation>La imagen seleccionada</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Select images</source>
        <translation>Seleccionar imágenes</translation>
    </message>
    <message>
        <source>Save List as</source>
        <translation>Guardar la lista como</translation>
    </message>
    <message>
        <source>Undone: </source>
        <translation>Deshecho: </translation>
    </message>
    <message>
        <source>Redone: </source>
        <translation>Rehecho: </translation>
    </message>
    <message>
        <source>Image removed from list</source>
        <translation>Imagen quitada de la lista</translation>
    </message>
    <message numerus="yes">
        <source>%n Images removed from list</source>
        <translation>
            <numerusform>%n imagen quitada de la lista</numerusform>
            <numerusform>%n imágenes quitadas de la lista</numerusform>
        </translation>
    </message>
    <message>
        <source>Exporting to PDF: </source>
        <translation>Exportando a PDF: </translation>
    </message>
    <message>
        <source>Saving the list: </source>
        <translation>Guardando la lista: </translation>
    </message>
    <message>
        <source>Loading the list: </source>
        <translation>Cargando la lista: </translation>
    </message>
    <message>
        <source>Saving the list</source>
        <translation>Guardando la lista</translation>
    </message>
    <message>
        <source>Loading the list</source>
        <translation>Cargando la lista</translation>
    </message>
    <message>
        <source>Export warnings</source>
        <translation>Advertencias de la exportación</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Images list saved as: </source>
        <translation>Lista de imágenes guardada como: </translation>
    </message>
    <message>
        <source>Save cancelled</source>
        <translation>Guardado cancelado</translation>
    </message>
    <message>
        <source>Load cancelled</source>
        <translation>Carga cancelada</translation>
    </message>
    <message>
        <source>Images list loaded</source>
        <translation>Lista de imágenes cargada</translation>
    </message>
    <message>
        <source>An export is running. Cancel it and close the window?</source>
        <translation>Hay una exportación en curso. ¿Cancelarla y cerrar la ventana?</translation>
    </message>
    <message>
        <source>The list is being saved. Cancel it and close the window?</source>
        <translation>Se está guardando la lista. ¿Cancelar y cerrar la ventana?</translation>
    </message>
    <message>
        <source>Images as pages, drag and drop to set order</source>
        <translation>Imágenes como páginas; arrastre y suelte para ordenarlas</translation>
    </message>
    <message>
        <source>Show as list</source>
        <translation>Mostrar como lista</translation>
    </message>
    <message>
        <source>Show as pages</source>
        <translation>Mostrar como páginas</translation>
    </message>
    <message>
        <source>Text Files *.txt|*.txt</source>
        <translation>Archivos de texto *.txt|*.txt</translation>
    </message>
    <message>
        <source>Pictures *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</source>
        <extracomment>The Add dialog&apos;s file type: the name shown, &quot;|&quot;, then the patterns, split by &quot;;&quot;.</extracomment>
        <translation>Imágenes *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</translation>
    </message>
</context>
<context>
    <name>TPageView</name>
    <message>
        <source>Pages</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>empty picture</source>
        <translation>imagen vacía</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>demasiado costosa para la vista previa</translation>
    </message>
</context>
<context>
    <name>TPictureLoader</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>No se puede abrir el archivo «%1». %2</translation>
    </message>
    <message>
        <source>Picture file &quot;%1&quot; is not a valid %2 image</source>
        <translation>El archivo de imagen «%1» no es una imagen %2 válida</translation>
    </message>
    <message>
        <source>too large to preview: %1 x %2</source>
        <translation>demasiado grande para la vista previa: %1 x %2</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Extensión de archivo de imagen desconocida (.%1)</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>demasiado costosa para la vista previa</translation>
    </message>
</context>
<context>
    <name>TProgressBox</name>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>Progress text</source>
        <translation>Texto del progreso</translation>
    </message>
    <message>
        <source>Progress bar</source>
        <translation>Barra de progreso</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>plkw</name>
    <message>
        <source>Try &apos;plkw --help&apos;.</source>
        <translation>Pruebe «plkw --help» para más información.</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>opción no reconocida «%1»</translation>
    </message>
    <message>
        <source>invalid option &apos;%1&apos;</source>
        <translation>opción no válida «%1»</translation>
    </message>
    <message>
        <source>--export needs at least one FILE or FOLDER</source>
        <translation>--export necesita al menos un ARCHIVO o una CARPETA</translation>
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
        <translation>Uso: plkw [OPCIÓN]... [ARCHIVO|CARPETA]...
  o:  plkw --export ARCHIVO|CARPETA...
Abre la ventana de Pagelark, que reúne imágenes JPEG en una lista y la exporta
como un documento PDF, una imagen por página.

Cada ARCHIVO que sea un archivo JPEG que la exportación acepte se convierte en
una entrada de la lista, en el orden dado; cada CARPETA añade sus archivos .jpg
y .jpeg en orden de página. Los demás nombres se omiten y la barra de estado
indica cuántos. Si ya hay una ventana de Pagelark abierta para este usuario (en
el bus de sesión), las entradas se añaden al final de su lista y plkw termina;
si esa ventana no responde en 5 segundos, plkw lo indica y termina con el
estado 1.

Con --export no se abre ninguna ventana: un diálogo Guardar pide el PDF de
destino, los nombres se exportan con las opciones de exportación guardadas
mientras una pequeña ventana muestra el progreso, y plkw termina. Estado de
salida: 0 escrito; 1 la exportación falló o se canceló, o se canceló el diálogo
Guardar; 2 una línea de órdenes incorrecta o ningún archivo JPEG para exportar.

      --export      exporta los nombres a un PDF sin abrir la ventana
      --new-window  abre una ventana propia
      --help        muestra esta ayuda y termina
      --version     muestra la información de versión y termina
      --            fin de las opciones: cada argumento posterior es un nombre

Consulte plkw(1) para las órdenes, las opciones de exportación, el archivo de
lista y los ajustes guardados.
</translation>
    </message>
    <message>
        <source>the Pagelark window that runs did not answer within 1 second; the files were not added</source>
        <translation>la ventana de Pagelark en ejecución no respondió en 1 segundo; no se añadieron los archivos</translation>
    </message>
    <message numerus="yes">
        <source>the Pagelark window that runs did not answer within %n seconds; the files were not added</source>
        <translation>
            <numerusform>la ventana de Pagelark en ejecución no respondió en %n segundo; no se añadieron los archivos</numerusform>
            <numerusform>la ventana de Pagelark en ejecución no respondió en %n segundos; no se añadieron los archivos</numerusform>
        </translation>
    </message>
</context>
</TS>
